#!/usr/bin/env node
/*
 * Static checks of the pages in ui/ (run by check.sh):
 * - every script parses as the language level QtWebKit 5.212 runs: ES2015 scripts, which
 *   rejects what the engine lacks (async/await, modules, the exponent operator, object spread,
 *   optional chaining, trailing commas in parameters, newer regular expressions ...);
 * - no script uses a library function or global object the engine lacks (the lists below
 *   follow engine-probes.txt, measured with qtwebkit-check.sh), nor forEach on a node list;
 * - no script builds markup or script from text (innerHTML and the like, eval, new Function,
 *   timers given source text);
 * - every page has a Content-Security-Policy, no inline script, style or event handler, and
 *   every script and style sheet it names exists;
 * - no style sheet uses CSS grid.
 * Prints each finding as file:line: text (the file relative to the pages' folder) and exits with
 * 1 when there is one. With --expect FILE it checks itself instead: the findings must be exactly
 * the lines of FILE (tests/data/pagecheck holds pages with one fault of each kind).
 *   node check-pages.js [UI_DIR] [--expect FILE]
 */
'use strict';
const fs = require('fs');
const path = require('path');
const acorn = require('acorn');
const walk = require('acorn-walk');

const args = process.argv.slice(2);
const expectAt = args.indexOf('--expect');
const expected = expectAt >= 0 ? args.splice(expectAt, 2)[1] : null;
const ui = path.resolve(args[0] || path.join(__dirname, '../../ui'));

/* Methods and globals the engine lacks (engine-probes.txt). */
const MISSING_METHODS = new Set(['padStart', 'padEnd', 'trimStart', 'trimEnd', 'matchAll', 'replaceAll', 'flat', 'flatMap', 'at', 'finally']);
const MISSING_OBJECT_FUNCTIONS = new Set(['values', 'entries', 'fromEntries']);
const MISSING_GLOBALS = new Set(['fetch', 'TextEncoder', 'TextDecoder', 'IntersectionObserver', 'ResizeObserver', 'customElements', 'globalThis']);
/* Calls that give node lists, which have no forEach in this engine. */
const NODE_LIST_CALLS = new Set(['querySelectorAll', 'getElementsByTagName', 'getElementsByClassName', 'getElementsByName']);
const MARKUP_PROPERTIES = new Set(['innerHTML', 'outerHTML', 'insertAdjacentHTML']);

const findings = [];

function report(file, line, text) {
  findings.push(`${path.relative(ui, file)}:${line}: ${text}`);
}

function files(dir, ext) {
  const out = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) out.push(...files(p, ext));
    else if (entry.name.endsWith(ext)) out.push(p);
  }
  return out.sort();
}

function propertyName(member) {
  if (!member.computed) return member.property.name;
  return member.property.type === 'Literal' ? String(member.property.value) : null;
}

function checkScript(file) {
  const source = fs.readFileSync(file, 'utf8');
  let ast;
  try {
    ast = acorn.parse(source, { ecmaVersion: 2015, sourceType: 'script', locations: true });
  } catch (e) {
    report(file, e.loc ? e.loc.line : 0, `not a script this engine runs: ${e.message}`);
    return;
  }
  const at = (node) => node.loc.start.line;
  walk.simple(ast, {
    MemberExpression(node) {
      const name = propertyName(node);
      if (MISSING_METHODS.has(name)) report(file, at(node), `.${name} is missing in this engine`);
      if (name && MISSING_OBJECT_FUNCTIONS.has(name) && node.object.type === 'Identifier' && node.object.name === 'Object') {
        report(file, at(node), `Object.${name} is missing in this engine`);
      }
      if (MARKUP_PROPERTIES.has(name)) report(file, at(node), `${name} builds markup from text`);
      if ((name === 'write' || name === 'writeln') && node.object.type === 'Identifier' && node.object.name === 'document') {
        report(file, at(node), 'document.write builds markup from text');
      }
    },
    Identifier(node) {
      if (MISSING_GLOBALS.has(node.name)) report(file, at(node), `${node.name} is missing in this engine`);
      if (node.name === 'eval') report(file, at(node), 'eval runs text as script');
    },
    NewExpression(node) {
      if (node.callee.type === 'Identifier' && node.callee.name === 'Function') report(file, at(node), 'new Function runs text as script');
    },
    CallExpression(node) {
      const callee = node.callee;
      if (callee.type === 'Identifier' && callee.name === 'Function') report(file, at(node), 'Function() runs text as script');
      const timer = callee.type === 'Identifier' ? callee.name : (callee.type === 'MemberExpression' ? propertyName(callee) : null);
      const first = node.arguments[0];
      if ((timer === 'setTimeout' || timer === 'setInterval') && first && (first.type === 'Literal' || first.type === 'TemplateLiteral' || first.type === 'BinaryExpression')) {
        report(file, at(node), `${timer} given text runs it as script`);
      }
      if (callee.type === 'MemberExpression' && propertyName(callee) === 'forEach') {
        const list = callee.object;
        const made = list.type === 'CallExpression' && list.callee.type === 'MemberExpression' ? propertyName(list.callee) : null;
        const kept = list.type === 'MemberExpression' ? propertyName(list) : null;
        if (NODE_LIST_CALLS.has(made) || kept === 'childNodes' || kept === 'children') {
          report(file, at(node), 'node lists have no forEach in this engine (QV.$all gives an array)');
        }
      }
    }
  });
}

function lineOf(text, index) {
  return text.slice(0, index).split('\n').length;
}

function checkPage(file) {
  const html = fs.readFileSync(file, 'utf8');
  if (!/<meta http-equiv="Content-Security-Policy"/.test(html)) report(file, 1, 'no Content-Security-Policy');
  const inline = /<script>|<script\s+(?![^>]*\bsrc=)[^>]*>|<style|\sstyle="|\son[a-z]+="/g;
  let m;
  while ((m = inline.exec(html)) !== null) report(file, lineOf(html, m.index), `inline script, style or handler: ${m[0].trim()}`);
  const refs = /<(?:script[^>]*\bsrc|link[^>]*\bhref)="([^"]+)"/g;
  while ((m = refs.exec(html)) !== null) {
    if (!fs.existsSync(path.join(path.dirname(file), m[1]))) report(file, lineOf(html, m.index), `${m[1]} does not exist`);
  }
}

function checkStyle(file) {
  const css = fs.readFileSync(file, 'utf8');
  const grid = /display\s*:\s*(?:inline-)?grid/g;
  let m;
  while ((m = grid.exec(css)) !== null) report(file, lineOf(css, m.index), 'CSS grid is missing in this engine');
}

files(ui, '.js').forEach(checkScript);
files(ui, '.html').forEach(checkPage);
files(ui, '.css').forEach(checkStyle);
if (expected) {
  const want = fs.readFileSync(expected, 'utf8').split('\n').filter((l) => l);
  const missed = want.filter((l) => !findings.includes(l));
  const extra = findings.filter((l) => !want.includes(l));
  missed.forEach((l) => console.log(`not found: ${l}`));
  extra.forEach((l) => console.log(`not expected: ${l}`));
  if (!missed.length && !extra.length) console.log(`page check: all ${want.length} planted faults found`);
  process.exit(missed.length || extra.length ? 1 : 0);
}
findings.forEach((f) => console.log(f));
process.exit(findings.length ? 1 : 0);

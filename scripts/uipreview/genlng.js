#!/usr/bin/env node
/*
 * Writes the page texts into lng/en/language.lng and lng/zh-CN/language.lng, keeping each file's
 * INI part and the keys that native code asks for, and checks that both languages carry every
 * key. Usage: node scripts/uipreview/genlng.js [--check]
 */
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const root = path.resolve(__dirname, '../..');
const MARKER = '/*{translate below}*/';
const NATIVE = ['title', 'minitotray', '#Popmenu_Show', '#Popmenu_Lock', '#Popmenu_Homepage', '#Popmenu_Exit', '#Popmenu_Backup',
  '#Popmenu_Export', '#OpenExistsQVLData', '#NoteTitle', 'SampleLabelType', 'RecoverMailContent',
  '#SavePicBtnText', '#AddImageBtnText', 'SupperImageFilter', '#MergeConflictValue', '#MergeConflictFieldName',
  '#MergeConflictTitle'];

function loadEnglish() {
  const ctx = { window: {} };
  vm.runInNewContext(fs.readFileSync(path.join(root, 'ui/js/strings-en.js'), 'utf8'), ctx);
  return ctx.window.QV_STRINGS_EN;
}

function readLng(file) {
  const text = fs.readFileSync(file, 'utf8');
  const at = text.indexOf(MARKER);
  if (at < 0) throw new Error(file + ': no marker line');
  const head = text.slice(0, at);
  const data = JSON.parse(text.slice(at + MARKER.length + 1));
  return { head, table: data[0] };
}

function build(file, pageTexts) {
  const { head, table } = readLng(file);
  const lines = [];
  for (const k of NATIVE) {
    if (!table[k]) throw new Error(file + ': native key missing: ' + k);
    lines.push(JSON.stringify(k) + ':' + JSON.stringify(table[k]));
  }
  for (const k of Object.keys(pageTexts)) {
    lines.push(JSON.stringify(k) + ':[{"text":' + JSON.stringify(pageTexts[k]) + '}]');
  }
  return head + MARKER + '\n[{\n' + lines.join(',\n') + '\n}]\n';
}

const en = loadEnglish();
const zh = require('./strings-zh-CN.js');
const missing = Object.keys(en).filter((k) => !(k in zh));
const extra = Object.keys(zh).filter((k) => !(k in en));
if (missing.length || extra.length) {
  console.error('zh-CN missing:', missing, 'zh-CN extra:', extra);
  process.exit(1);
}
const zhOrdered = {};
for (const k of Object.keys(en)) zhOrdered[k] = zh[k];

const outputs = [
  [path.join(root, 'lng/en/language.lng'), en],
  [path.join(root, 'lng/zh-CN/language.lng'), zhOrdered]
];
let stale = false;
for (const [file, texts] of outputs) {
  const next = build(file, texts);
  if (process.argv.includes('--check')) {
    if (fs.readFileSync(file, 'utf8') !== next) {
      console.error(file + ' is not up to date');
      stale = true;
    }
  } else {
    fs.writeFileSync(file, next);
  }
}
if (stale) process.exit(1);
console.log('language files: ' + Object.keys(en).length + ' page keys, ' + NATIVE.length + ' native keys, both languages complete');

#!/usr/bin/env node
// Starts the local S3-compatible object store for the sync tests and the
// benchmarks: node start.js <dataDir> <port>
// It listens on 127.0.0.1 only, logs nothing, and creates the bucket the
// client uses by default ("quiverlock"). Stop it with SIGTERM or Ctrl+C.
'use strict';

const fs = require('fs');
const path = require('path');
const S3rver = require('s3rver');

const dataDir = process.argv[2];
const port = Number(process.argv[3] || 4569);
if (!dataDir || !Number.isInteger(port) || port <= 0 || port > 65535) {
  console.error('usage: node start.js <dataDir> <port>');
  process.exit(2);
}
fs.mkdirSync(dataDir, { recursive: true });

const server = new S3rver({
  address: '127.0.0.1',
  port,
  directory: path.resolve(dataDir),
  silent: true,
  configureBuckets: [{ name: 'quiverlock' }],
});

server.run().catch(err => {
  console.error(`s3rver failed to start on 127.0.0.1:${port}: ${err.message}`);
  process.exit(1);
});

const stop = () => server.close(() => process.exit(0));
process.on('SIGTERM', stop);
process.on('SIGINT', stop);

import { thing } from './thing.js';

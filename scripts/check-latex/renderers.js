// Reads lines of LaTeX math on standard input and typesets each with KaTeX
// (throwOnError, its default strictness) and with MathJax's TeX input (base and
// ams packages); exits 1 when either rejects a line, naming the first few.
const fs = require('fs');
const katex = require('katex');
const {mathjax} = require('mathjax-full/js/mathjax.js');
const {TeX} = require('mathjax-full/js/input/tex.js');
const {liteAdaptor} = require('mathjax-full/js/adaptors/liteAdaptor.js');
const {RegisterHTMLHandler} = require('mathjax-full/js/handlers/html.js');
const {SerializedMmlVisitor} = require('mathjax-full/js/core/MmlTree/SerializedMmlVisitor.js');
require('mathjax-full/js/input/tex/base/BaseConfiguration.js');
require('mathjax-full/js/input/tex/ams/AmsConfiguration.js');  // \square, as MathJax's own setup loads it

RegisterHTMLHandler(liteAdaptor());
const tex = new TeX({packages: ['base', 'ams'], formatError: (jax, err) => { throw err; }});
const doc = mathjax.document('', {InputJax: tex});
const report = console.warn;

let lines = 0, rejected = 0;
const reject = (who, message, line) => {
  if (++rejected <= 10) report(`${who}: ${String(message).slice(0, 200)} :: ${line.slice(0, 200)}`);
};
for (const line of fs.readFileSync(0, 'utf8').split('\n')) {
  if (!line) continue;
  ++lines;
  // KaTeX warns of characters outside LaTeX's own repertoire; they are no error.
  console.warn = () => {};
  try {
    katex.renderToString(line, {throwOnError: true});
  } catch (e) {
    reject('KaTeX', e.message, line);
  }
  console.warn = report;
  try {
    const mml = new SerializedMmlVisitor().visitTree(doc.convert(line, {display: false}));
    if (mml.includes('merror')) throw new Error(mml);
  } catch (e) {
    reject('MathJax', e.message, line);
  }
}
console.log(`${lines} lines, ${rejected} rejected`);
process.exit(rejected ? 1 : 0);

// Reads lines of LaTeX math on standard input and typesets each with KaTeX
// (throwOnError, its default strictness) and with MathJax's TeX input (base and
// ams packages); exits 1 when either rejects a line, naming the first few.
//   node renderers.js [--expect FILE] [--all]
// --expect: FILE holds, line for line, the characters KaTeX must draw in their
// order (compared in NFKD, without marks, modifiers, format characters and
// blanks, which KaTeX draws as accents, spacing or not at all; an empty line:
// no check). --all:
// name every rejected line, not the first few.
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

const argv = process.argv.slice(2);
const expectAt = argv.indexOf('--expect');
const expected = expectAt >= 0 ? fs.readFileSync(argv[expectAt + 1], 'utf8').split('\n') : null;
const all = argv.includes('--all');

// Characters KaTeX defines as a command that draws another character: the
// dot operator for the middle dot, its perpendicular for U+27C2, its "estimates"
// for U+2259 and "::=" as a proportion and "="; and the dotless i and j it
// puts under an accent.
const katexReads = {'\u00B7': '\u22C5', '\u27C2': '\u22A5', '\u2259': '\u2258', '\u2A74': '\u2237=',
                    '\u0131': 'i', '\u0237': 'j'};
const asKatexReads = (text) => [...text].map((c) => katexReads[c] ?? c).join('');
const comparable = (text) =>
  asKatexReads(asKatexReads(text).normalize('NFKD')).replace(/[\p{M}\p{Lm}\p{Sk}\p{Cf}\s]/gu, '');
const entities = {amp: '&', lt: '<', gt: '>', quot: '"', nbsp: '\u00A0'};
// The characters of KaTeX's MathML (what it draws, as it reads them), in order.
const drawnText = (html) => {
  const semantics = html.match(/<semantics>(.*)<annotation/s);
  return (semantics ? semantics[1] : '').replace(/<[^>]*>/g, '').replace(
      /&(#x[0-9a-f]+|#[0-9]+|[a-z]+);/gi,
      (m, e) => e[0] !== '#' ? entities[e] ?? m
                             : String.fromCodePoint(Number(e[1] === 'x' ? '0' + e.slice(1) : e.slice(1))));
};
const inOrder = (want, drawn) => {
  let at = 0;
  for (const c of want) {
    at = drawn.indexOf(c, at);
    if (at < 0) return false;
    at += c.length;
  }
  return true;
};

let lines = 0, rejected = 0, index = -1;
const reject = (who, message, line) => {
  if (++rejected <= 10 || all)
    report(`line ${index + 1}: ${who}: ${String(message).slice(0, 200)} :: ${line.slice(0, 200)}`);
};
for (const line of fs.readFileSync(0, 'utf8').split('\n')) {
  ++index;
  if (!line) continue;
  ++lines;
  // KaTeX warns of characters outside LaTeX's own repertoire; they are no error.
  console.warn = () => {};
  let html = null;
  try {
    html = katex.renderToString(line, {throwOnError: true});
  } catch (e) {
    console.warn = report;
    reject('KaTeX', e.message, line);
  }
  console.warn = report;
  const want = expected ? comparable(expected[index] ?? '') : '';
  if (html !== null && want && !inOrder([...want], comparable(drawnText(html))))
    reject('KaTeX', `draws ${JSON.stringify(drawnText(html).slice(0, 80))}, not ${JSON.stringify(want)}`,
           line);
  try {
    const mml = new SerializedMmlVisitor().visitTree(doc.convert(line, {display: false}));
    if (mml.includes('merror')) throw new Error(mml);
  } catch (e) {
    reject('MathJax', e.message, line);
  }
}
console.log(`${lines} lines, ${rejected} rejected`);
process.exit(rejected ? 1 : 0);

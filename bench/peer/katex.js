// The peer figure: KaTeX building its tree for the same formulas, one LaTeX
// formula a line on the standard input. Prints the time per formula of
// katex.__renderToDomTree (the tree, no markup) and katex.renderToString (the
// tree written as HTML), each the least of several timed runs after a warm-up.
//
//   npm install --prefix /tmp/katexbench katex
//   build-rel/bench/render/bench_render --typical-formulas \
//     | build-rel/src/render/quorvel-render --latex \
//     | NODE_PATH=/tmp/katexbench/node_modules node bench/peer/katex.js
"use strict";

const katex = require("katex");

const formulas = require("fs")
  .readFileSync(0, "utf8")
  .split("\n")
  .filter((line) => line.length > 0);
if (formulas.length === 0) {
  console.error("katex.js: no formulas on the standard input");
  process.exit(2);
}

let sink = 0;  // keeps the results alive, so no call is optimised away
function round(render) {
  for (const formula of formulas) sink += render(formula) ? 1 : 0;
}

// Nanoseconds per formula: the least of `runs` runs of about `runMs` each.
function measure(render, runs = 7, runMs = 1000) {
  const warmUntil = Date.now() + 2000;
  while (Date.now() < warmUntil) round(render);
  let best = Infinity;
  for (let run = 0; run < runs; ++run) {
    let rounds = 0;
    const start = process.hrtime.bigint();
    const until = start + BigInt(runMs) * 1000000n;
    let now = start;
    while (now < until) {
      round(render);
      ++rounds;
      now = process.hrtime.bigint();
    }
    best = Math.min(best, Number(now - start) / (rounds * formulas.length));
  }
  return best;
}

const options = { throwOnError: true, displayMode: false };
const tree = measure((f) => katex.__renderToDomTree(f, options));
const html = measure((f) => katex.renderToString(f, options));
console.log(`KaTeX ${katex.version}, node ${process.version}, ${formulas.length} formulas`);
console.log(`__renderToDomTree  ${(tree / 1000).toFixed(2)} us per formula`);
console.log(`renderToString     ${(html / 1000).toFixed(2)} us per formula`);
console.log(`(${formulas.length} formulas: ${((tree * formulas.length) / 1000).toFixed(1)} us / ` +
            `${((html * formulas.length) / 1000).toFixed(1)} us; checksum ${sink % 10})`);

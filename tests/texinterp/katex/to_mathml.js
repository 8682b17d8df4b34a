// Converts TeX formulas to MathML with KaTeX, the independent converter the TeX
// interpreter's formula shapes are compared with.
//
//   node to_mathml.js <folder holding node_modules/katex> <formulas file>
//
// The formulas file holds one formula a line; one line of MathML is printed for each,
// or "ERROR <message>" when KaTeX refuses it. Display mode, so that the big operators
// take their limits above and below as the interpreter writes them.
'use strict';
const fs = require('fs');
const path = require('path');

const [folder, formulasFile] = process.argv.slice(2);
if (!folder || !formulasFile) {
  console.error('usage: node to_mathml.js <katex folder> <formulas file>');
  process.exit(2);
}
const katex = require(path.join(folder, 'node_modules', 'katex'));
const formulas = fs.readFileSync(formulasFile, 'utf8').split('\n').filter((line) => line.length > 0);
const out = [];
for (const formula of formulas) {
  try {
    const mathml = katex.renderToString(formula, {output: 'mathml', displayMode: true, throwOnError: true});
    out.push(mathml.replace(/\r?\n/g, ' '));
  } catch (e) {
    out.push('ERROR ' + String(e.message).replace(/\r?\n/g, ' '));
  }
}
process.stdout.write(out.join('\n') + '\n');

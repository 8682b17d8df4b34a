// Renders TeX formulas with KaTeX and names the ones it refuses.
//
//   node katex_accepts.js <folder holding node_modules/katex> <formulas file>
//
// The formulas file holds one formula a line. For each formula KaTeX refuses, one line
// "FAIL <line number> <message>" is printed; nothing is printed when all are accepted.
// KaTeX lacks two amsmath integrals that pdflatex has; they are taught here as macros
// of the same shape, so that the forms stay the ones TeX reads back.
'use strict';
const fs = require('fs');
const path = require('path');

const [folder, formulasFile] = process.argv.slice(2);
if (!folder || !formulasFile) {
  console.error('usage: node katex_accepts.js <katex folder> <formulas file>');
  process.exit(2);
}
const katex = require(path.join(folder, 'node_modules', 'katex'));
const amsmathExtras = {
  '\\iiiint': '\\int\\!\\!\\!\\int\\!\\!\\!\\int\\!\\!\\!\\int',
  '\\idotsint': '\\int\\cdots\\int',
};
const lines = fs.readFileSync(formulasFile, 'utf8').split('\n');
const out = [];
lines.forEach((formula, index) => {
  if (formula.length === 0) return;
  try {
    katex.renderToString(formula, {output: 'mathml', throwOnError: true, strict: 'ignore', macros: {...amsmathExtras}});
  } catch (e) {
    out.push('FAIL ' + (index + 1) + ' ' + String(e.message).replace(/\r?\n/g, ' '));
  }
});
if (out.length > 0) process.stdout.write(out.join('\n') + '\n');

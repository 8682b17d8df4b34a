'use strict';
// The Speech Rule Engine reading the reading benchmark's formulas: the file that
// `bench_speech_reading --write_mathml=PATH` writes (one MathML `math` element a line).
// English, ClearSpeak, speech. After a warm-up (every formula read twice, so that the
// rule sets are loaded and the JIT has settled) the formulas are read round after round
// for at least the given seconds; the mean time of one toSpeech call is printed.
//
//   node read_formulas.js FORMULAS.mml [--seconds=S] [--show=N] [--json]
//
// --show=N prints the first N readings, --json one JSON object instead of text.

const fs = require('fs');
const sre = require('speech-rule-engine');

function option(name, fallback) {
  const prefix = `--${name}=`;
  const arg = process.argv.find((a) => a.startsWith(prefix));
  return arg === undefined ? fallback : arg.slice(prefix.length);
}

async function main() {
  const file = process.argv[2];
  if (file === undefined || file.startsWith('--')) {
    console.error('usage: node read_formulas.js FORMULAS.mml [--seconds=S] [--show=N] [--json]');
    process.exit(2);
  }
  const seconds = Number(option('seconds', '3'));
  const show = Number(option('show', '0'));
  const json = process.argv.includes('--json');
  const formulas = fs.readFileSync(file, 'utf8').split('\n').filter((line) => line.trim() !== '');
  if (formulas.length === 0) throw new Error(`no formulas in ${file}`);

  await sre.setupEngine({ locale: 'en', domain: 'clearspeak', modality: 'speech' });
  await sre.engineReady();

  let characters = 0;
  for (let round = 0; round < 2; ++round) {
    characters = 0;
    for (const f of formulas) characters += sre.toSpeech(f).length;
  }
  if (characters === 0) throw new Error('the engine read nothing');
  for (let i = 0; i < Math.min(show, formulas.length); ++i) console.log(sre.toSpeech(formulas[i]));

  let rounds = 0;
  let sink = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  const budget = BigInt(Math.round(seconds * 1e9));
  do {
    for (const f of formulas) sink += sre.toSpeech(f).length;
    ++rounds;
    elapsed = process.hrtime.bigint() - start;
  } while (elapsed < budget);
  if (sink !== characters * rounds) throw new Error('the readings changed between rounds');

  const perFormulaUs = Number(elapsed) / 1e3 / (rounds * formulas.length);
  const result = {
    engine: 'speech-rule-engine',
    version: sre.version,
    node: process.version,
    formulas: formulas.length,
    rounds,
    per_formula_us: perFormulaUs,
    reading_chars: characters / formulas.length,
  };
  if (json) {
    console.log(JSON.stringify(result));
  } else {
    console.log(`Speech Rule Engine ${result.version} (node ${result.node}), en/clearspeak/speech: ` +
                `${result.formulas} formulas x ${rounds} rounds, ${perFormulaUs.toFixed(2)} us per formula, ` +
                `${result.reading_chars.toFixed(1)} characters per reading`);
  }
}

main().catch((e) => {
  console.error(e && e.stack ? e.stack : String(e));
  process.exit(1);
});

// SPDX-License-Identifier: MIT
// Speed of the WebAssembly build under Node, in one run, on 64 MiB under a
// 255-byte password:
//   1. the package's prepared key on a Uint8Array, copies into and out of
//      the WebAssembly memory included, against a plain JavaScript loop
//      over the same Uint8Array (the mask of key byte k mod L per byte);
//   2. the transform on data already inside the WebAssembly memory against
//      the native portable kernel (bench/schlicht, web_nativ).
// After `cmake --workflow --preset wasm`:
//   node bench/web_bench.mjs [--bau build/wasm] [--mib 64] [--runden 7] [--pruefen]
// --pruefen ends with status 1 when a ratio falls short (4x, 0.5x).
import { execFileSync } from "node:child_process";
import { randomFillSync } from "node:crypto";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const { values: arg } = parseArgs({
  options: {
    bau: { type: "string", default: "build/wasm" },
    mib: { type: "string", default: "64" },
    runden: { type: "string", default: "7" },
    pruefen: { type: "boolean", default: false },
  },
});
const bau = path.resolve(arg.bau);
const n = Number(arg.mib) << 20;
const runden = Number(arg.runden);

const modul = await import(pathToFileURL(path.join(bau, "js", "pwd.js")).href);
const { wasmBase64 } = await import(pathToFileURL(path.join(bau, "js", "pwd_wasm.js")).href);
await modul.bereit();

const passwort = new Uint8Array(255);
for (let i = 0; i < passwort.length; ++i) passwort[i] = 1 + (i % 250);
const daten = randomFillSync(new Uint8Array(n));

// The best of the rounds, in GB/s, and the last result.
function messen(aufruf) {
  let beste = Infinity;
  let aus;
  for (let r = 0; r < runden; ++r) {
    const anfang = process.hrtime.bigint();
    aus = aufruf();
    const s = Number(process.hrtime.bigint() - anfang) / 1e9;
    beste = Math.min(beste, s);
  }
  return { gbs: n / beste / 1e9, ms: beste * 1000, aus };
}

// The key string as the cipher builds it, for the plain loop: the split
// point, the head part reversed (kept for one or two bytes), the tail part
// reversed; then the mask of each key byte.
function masken(p) {
  const l = p.length;
  const kopf = l <= 2 ? 1 : 1 + (((157 * l + 71) % 251) % (l - 1));
  const vorn = Array.from(p.subarray(0, kopf));
  const hinten = Array.from(p.subarray(kopf)).reverse();
  const key = (l > 2 ? vorn.reverse() : vorn).concat(hinten);
  return Uint8Array.from(key, (b) => [0x05, 0x0e, 0x13, 0x18][b & 3]);
}

function schleife(p, d) {
  const m = masken(p);
  const l = m.length;
  const aus = new Uint8Array(d.length);
  for (let k = 0; k < d.length; ++k) {
    aus[k] = d[k] ^ m[k % l];
  }
  return aus;
}

const key = modul.legen(passwort);
const paket = messen(() => key.anwenden(daten, 0));
const js = messen(() => schleife(passwort, daten));
if (Buffer.compare(paket.aus, js.aus) !== 0) {
  console.error("web_bench: Paket und Schleife geben verschiedene Bytes");
  process.exit(1);
}

// Inside the WebAssembly memory: an instance of its own, the data copied in
// once, the key laid once, then only pwd_anwenden.
const { instance } = await WebAssembly.instantiate(Buffer.from(wasmBase64, "base64"), {});
const w = instance.exports;
w._initialize();
const platz = w.malloc(n);
const pw = w.malloc(255);
const schluessel = w.malloc(640);
new Uint8Array(w.memory.buffer).set(daten, platz);
new Uint8Array(w.memory.buffer).set(passwort, pw);
w.pwd_legen(schluessel, pw, 255);
const innen = messen(() => w.pwd_anwenden(schluessel, 0n, platz, n, platz));

const nativProgramm = path.join(bau, "schlicht", "web_nativ");
const nativText = execFileSync(nativProgramm, [String(n >> 20), String(runden)]).toString();
const nativ = Number(nativText.split(" ")[0]);

const f = (x) => x.toFixed(2).padStart(7);
console.log(`${n >> 20} MiB, Passwort 255 Bytes, beste von ${runden} Runden, Node ${process.version}`);
console.log(`Paket: legen().anwenden(Uint8Array)  ${f(paket.gbs)} GB/s  ${f(paket.ms)} ms`);
console.log(`JavaScript-Schleife                  ${f(js.gbs)} GB/s  ${f(js.ms)} ms`);
console.log(`WebAssembly, Daten im Speicher       ${f(innen.gbs)} GB/s  ${f(innen.ms)} ms`);
console.log(`nativ, portabler Kern (web_nativ)    ${f(nativ)} GB/s`);
const v1 = paket.gbs / js.gbs;
const v2 = innen.gbs / nativ;
console.log(`Paket / Schleife:        ${v1.toFixed(2)} (verlangt mindestens 4)`);
console.log(`WebAssembly / nativ:     ${v2.toFixed(2)} (verlangt mindestens 0.5)`);
if (arg.pruefen && (v1 < 4 || v2 < 0.5)) {
  console.error("web_bench: ein Verhaeltnis bleibt unter dem verlangten");
  process.exit(1);
}

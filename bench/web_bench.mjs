// SPDX-License-Identifier: MIT
// Speed of the WebAssembly build under Node, in one run, on 64 MiB under a
// 255-byte password:
//   1. the package's prepared key on a Uint8Array, copies into and out of
//      the WebAssembly memory included, against a plain JavaScript loop
//      over the same Uint8Array (the mask of key byte k mod L per byte);
//   2. the transform on data already inside the WebAssembly memory against
//      the native portable kernel (bench/schlicht, web_nativ);
//   3. the password search on 1 MiB of German prose (tests/daten/prosa_de.txt
//      in Latin-1, repeated) changed under a password of 23 bytes: the
//      package's finden, copies included, pwd_finden on the data inside the
//      WebAssembly memory, and pwd_finden called from C on the same bytes
//      (bench/schlicht, web_finden, g++ -O3 as the library builds it).
// After `cmake --workflow --preset wasm`:
//   node bench/web_bench.mjs [--bau build/wasm] [--mib 64] [--runden 7] [--pruefen]
// --pruefen ends with status 1 when a ratio falls short (4x, 0.5x, and the
// search at most 1.2 times as long as C).
import { execFileSync } from "node:child_process";
import { randomFillSync } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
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

// The search: 1 MiB of prose, the same bytes for the package, inside the
// memory and from C, which must all find the same password.
const wurzel = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const prosa = readFileSync(path.join(wurzel, "tests", "daten", "prosa_de.txt"), "utf8");
const text = Uint8Array.from(prosa, (c) => c.charCodeAt(0));
const mib = 1 << 20;
const chiffrat = modul.pwdBytes("Tulpen im Garten, 1995!", new Uint8Array(mib).map((_, i) => text[i % text.length]));
const finden = messen(() => modul.finden(chiffrat));
const fund = w.malloc(272);
new Uint8Array(w.memory.buffer).set(chiffrat, platz);
const findenInnen = messen(() => w.pwd_finden(platz, mib, 0, 0, 0, fund));
const ordner = mkdtempSync(path.join(tmpdir(), "pwd-finden-"));
writeFileSync(path.join(ordner, "daten"), chiffrat);
const findenText = execFileSync(path.join(bau, "schlicht", "web_finden"), [path.join(ordner, "daten"), String(runden)]);
rmSync(ordner, { recursive: true, force: true });
const [findenNativ, , nativPasswort] = findenText.toString().trim().split(" ");
const gefunden = finden.aus === null ? "-" : String.fromCharCode(...finden.aus.passwort);
if (gefunden !== nativPasswort) {
  console.error(`web_bench: das Paket fand ${gefunden}, C ${nativPasswort}`);
  process.exit(1);
}

const nativProgramm = path.join(bau, "schlicht", "web_nativ");
const nativText = execFileSync(nativProgramm, [String(n >> 20), String(runden)]).toString();
const nativ = Number(nativText.split(" ")[0]);

const f = (x) => x.toFixed(2).padStart(7);
console.log(`${n >> 20} MiB, Passwort 255 Bytes, beste von ${runden} Runden, Node ${process.version}`);
console.log(`Paket: legen().anwenden(Uint8Array)  ${f(paket.gbs)} GB/s  ${f(paket.ms)} ms`);
console.log(`JavaScript-Schleife                  ${f(js.gbs)} GB/s  ${f(js.ms)} ms`);
console.log(`WebAssembly, Daten im Speicher       ${f(innen.gbs)} GB/s  ${f(innen.ms)} ms`);
console.log(`nativ, portabler Kern (web_nativ)    ${f(nativ)} GB/s`);
console.log(`Suche in 1 MiB deutscher Prosa, Passwort 23 Bytes`);
console.log(`Paket: finden(Uint8Array)            ${f(finden.ms)} ms`);
console.log(`WebAssembly, Daten im Speicher       ${f(findenInnen.ms)} ms`);
console.log(`C: pwd_finden (web_finden)           ${f(Number(findenNativ))} ms`);
const v1 = paket.gbs / js.gbs;
const v2 = innen.gbs / nativ;
const v3 = finden.ms / Number(findenNativ);
console.log(`Paket / Schleife:        ${v1.toFixed(2)} (verlangt mindestens 4)`);
console.log(`WebAssembly / nativ:     ${v2.toFixed(2)} (verlangt mindestens 0.5)`);
console.log(`Suche, Paket / C:        ${v3.toFixed(2)} (verlangt hoechstens 1.2)`);
if (arg.pruefen && (v1 < 4 || v2 < 0.5 || v3 > 1.2)) {
  console.error("web_bench: ein Verhaeltnis bleibt unter dem verlangten");
  process.exit(1);
}

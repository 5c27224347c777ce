// SPDX-License-Identifier: MIT
// finden under Node: every case of the shared table tests/daten/funde.json
// (PWD_FUNDE) against its 'erwartet', the data in the forms a caller has,
// memory that stays as it is, the password found gone from it after the
// call, every refusal, and a search without working memory. PWD_MODUL
// names the built module.
import assert from "node:assert/strict";
import { test } from "node:test";
import { pathToFileURL } from "node:url";
import { aendern, faelle, wieTabelle } from "./funde.mjs";

const modulUrl = pathToFileURL(process.env.PWD_MODUL).href;

// A copy of the module of its own whose WebAssembly memory the test sees.
const echt = WebAssembly.instantiate;
let instanz = null;
WebAssembly.instantiate = async (...a) => {
  const r = await echt.apply(WebAssembly, a);
  instanz = r.instance;
  return r;
};
const { bereit, finden, pwdBytes } = await import(`${modulUrl}?finden`);
await bereit();
WebAssembly.instantiate = echt;
const speicher = () => instanz.exports.memory.buffer;

const alle = faelle();
const optionen = (f) => ({ bekannt: f.bekannt, zeilen: f.fall.zeilen });

test("every case of the shared table gives its answer", () => {
  assert.ok(alle.length > 0);
  for (const f of alle) {
    assert.deepEqual(wieTabelle(finden(f.daten, optionen(f))), f.fall.erwartet, f.name);
  }
});

test("the data as a Buffer, a view into a larger buffer, a string", () => {
  const f = alle.find((x) => x.fall.erwartet !== null && x.bekannt.length === 0 && !x.fall.zeilen);
  const erwartet = f.fall.erwartet;
  assert.deepEqual(wieTabelle(finden(Buffer.from(f.daten))), erwartet);
  const gross = new Uint8Array(f.daten.length + 100);
  gross.set(f.daten, 37);
  assert.deepEqual(wieTabelle(finden(gross.subarray(37, 37 + f.daten.length))), erwartet);
  assert.deepEqual(wieTabelle(finden(f.daten, {})), erwartet);
  assert.deepEqual(wieTabelle(finden(f.daten, { zeilen: false, bekannt: undefined })), erwartet);
  // A string is its UTF-8 bytes, the known start as well.
  const text = "Ein kleiner Text, der bekannt ist, und noch mehr davon. ".repeat(4);
  const daten = aendern(new TextEncoder().encode("x7!kQ"), new TextEncoder().encode(text));
  const mitString = finden(daten, { bekannt: text });
  assert.deepEqual(mitString, finden(daten, { bekannt: new TextEncoder().encode(text) }));
  assert.equal(new TextDecoder().decode(pwdBytes(mitString.passwort, daten)), text);
  // Nothing in, nothing found.
  assert.equal(finden(new Uint8Array(0)), null);
});

test("the memory stays as it is, and the password found and the known start leave it", () => {
  // 8 MiB of prose changed under a password of 40 bytes, and a known
  // start as long: the search reads the start of each, whatever their size.
  const prosa = alle.find((x) => x.fall.text && x.fall.kodierung === "latin-1" && !x.fall.laenge).klar;
  const klar = new Uint8Array(8 << 20).map((_, i) => prosa[i % prosa.length]);
  const passwort = new TextEncoder().encode("Ein Passwort von vierzig Bytes Laenge!!!");
  const daten = aendern(passwort, klar);
  finden(daten.subarray(0, 1000));
  const vorher = speicher().byteLength;
  const fund = finden(daten);
  assert.equal(fund.laenge, 40);
  assert.deepEqual(finden(daten, { bekannt: klar }).laenge, 40);
  finden(daten.subarray(0, 3 << 20), { bekannt: klar, zeilen: true });
  assert.equal(speicher().byteLength, vorher, "der Speicher des WebAssembly wuchs");
  // The password found and the known start are nowhere in the WebAssembly
  // memory after the call.
  const m = Buffer.from(speicher());
  assert.equal(m.indexOf(Buffer.from(fund.passwort)), -1, "das Passwort blieb im Speicher");
  assert.equal(m.indexOf(Buffer.from(klar.subarray(0, 4096))), -1, "der bekannte Anfang blieb im Speicher");
});

test("the package hands on as much of the data as pwd_finden reads", () => {
  // In line mode a pair of two line ends is no pair at all: 250 KiB of them
  // before the lines change nothing, as long as the lines are still inside
  // the 256 KiB that pwd_finden reads, so the package must hand them on.
  const zeilen = alle.find((x) => x.fall.zeilen && x.bekannt.length === 0 && x.fall.erwartet !== null);
  const leer = 250 << 10;
  assert.ok(leer + zeilen.daten.length <= 256 << 10);
  const daten = new Uint8Array(leer + zeilen.daten.length).fill(0x0a);
  daten.set(zeilen.daten, leer);
  const allein = finden(zeilen.daten, { zeilen: true });
  assert.notEqual(allein, null);
  assert.deepEqual(finden(daten, { zeilen: true }), allein);
});

test("without WebAssembly, bereit() says so", async () => {
  const wasm = globalThis.WebAssembly;
  delete globalThis.WebAssembly;
  try {
    const ohne = await import(`${modulUrl}?ohne`);
    await assert.rejects(ohne.bereit(), (e) => e.constructor === Error && e.message === "pwd: diese Umgebung führt kein WebAssembly aus");
    assert.throws(() => ohne.finden("abc"), /^Error: pwd: zuerst await bereit\(\) aufrufen$/);
  } finally {
    globalThis.WebAssembly = wasm;
  }
});

test("every refusal, in German", () => {
  const d = alle[0].daten;
  const typ = (meldung) => (e) => e instanceof TypeError && meldung.test(e.message);
  const faelle = [
    [() => finden(17), /^pwd: die Daten müssen ein Uint8Array oder ein String sein$/],
    [() => finden([1, 2]), /die Daten müssen ein Uint8Array/],
    [() => finden(d, null), /^pwd: die Optionen von finden müssen ein Objekt sein$/],
    [() => finden(d, true), /die Optionen von finden müssen ein Objekt sein/],
    [() => finden(d, { bekant: "x" }), /^pwd: finden kennt die Option „bekant“ nicht, nur bekannt und zeilen$/],
    [() => finden(d, { zeilen: 1 }), /^pwd: die Option zeilen muss true oder false sein$/],
    [() => finden(d, { bekannt: 5 }), /^pwd: der bekannte Anfang muss ein Uint8Array oder ein String sein$/],
    [() => finden(d, { bekannt: null }), /der bekannte Anfang muss/],
    [() => finden("ab\uD800"), /^pwd: die Daten enthalten eine halbe Zeichenkodierung \(U\+D800\), die UTF-8 nicht darstellen kann$/],
    [() => finden(d, { bekannt: "\uDFFFab" }), /der bekannte Anfang enthält eine halbe Zeichenkodierung \(U\+DFFF\)/],
  ];
  for (const [aufruf, meldung] of faelle) {
    assert.throws(aufruf, typ(meldung), String(aufruf));
  }
  const weg = new Uint8Array(64);
  structuredClone(weg.buffer, { transfer: [weg.buffer] });
  assert.throws(() => finden(weg), typ(/^pwd: die Daten liegen in einem abgetrennten ArrayBuffer/));
  assert.throws(() => finden(d, { bekannt: weg }), typ(/der bekannte Anfang liegt in einem abgetrennten ArrayBuffer/));
});

test("no working memory for the search: a German Error, and then it works", () => {
  // The WebAssembly heap taken up to its 4 GiB, for real (the pages are
  // only reserved): pwd_finden cannot obtain its block.
  const e = instanz.exports;
  const bloecke = [];
  for (let g = 1 << 30; g >= 4096; g >>= 1) {
    for (let p = e.malloc(g); p !== 0; p = e.malloc(g)) bloecke.push(p);
  }
  const f = alle.find((x) => x.fall.erwartet !== null && x.bekannt.length === 0 && !x.fall.zeilen);
  try {
    assert.throws(
      () => finden(f.daten),
      (x) => x.constructor === Error && x.message === "pwd: kein Arbeitsspeicher für die Suche",
    );
  } finally {
    for (const p of bloecke) e.free(p);
  }
  assert.deepEqual(wieTabelle(finden(f.daten)), f.fall.erwartet);
});

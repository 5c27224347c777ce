// SPDX-License-Identifier: MIT
// The cases of tests/daten/funde.json (PWD_FUNDE) with their bytes, made
// here as the table's 'erklaerung' says, independently of the package: the
// original from a file of tests/daten, from the formula of 'binaer' or from
// xorshift32, changed by the cipher as its few steps state it. Shared by
// the package's test under Node and the page's test in the browser.
import { readFileSync } from "node:fs";
import path from "node:path";

const masken = [0x05, 0x0e, 0x13, 0x18];

// The key string of a password of 1 to 255 bytes: the split point n, the
// head part reversed (kept as it is for one or two bytes), then the tail
// part reversed.
function schluessel(p) {
  const l = p.length;
  const n = l <= 2 ? 1 : 1 + (((157 * l + 71) % 251) % (l - 1));
  const kopf = Array.from(p.subarray(0, n));
  const schwanz = Array.from(p.subarray(n)).reverse();
  return (l > 2 ? kopf.reverse() : kopf).concat(schwanz);
}

// The bytes changed at stream position 0: byte i takes the mask that the
// two low bits of key byte i mod L pick.
export function aendern(passwort, daten) {
  if (passwort.length === 0) return Uint8Array.from(daten);
  const k = schluessel(passwort);
  return daten.map((b, i) => b ^ masken[k[i % k.length] & 3]);
}

function latin1(text) {
  return Uint8Array.from(text, (c) => {
    const code = c.codePointAt(0);
    if (code > 0xff) throw new Error(`funde: „${c}“ gibt es in Latin-1 nicht`);
    return code;
  });
}

function original(fall, ordner) {
  if ("binaer" in fall) {
    return Uint8Array.from({ length: fall.binaer }, (_, i) => (i * i * 31 + i * 7 + 3) % 256);
  }
  if ("zufall" in fall) {
    let x = fall.saat >>> 0;
    return Uint8Array.from({ length: fall.zufall }, () => {
      x = (x ^ (x << 13)) >>> 0;
      x = (x ^ (x >>> 17)) >>> 0;
      x = (x ^ (x << 5)) >>> 0;
      return x & 0xff;
    });
  }
  const text = readFileSync(path.join(ordner, fall.text), "utf8");
  const kodierungen = { "latin-1": latin1, "utf-8": (t) => new TextEncoder().encode(t) };
  if (!(fall.kodierung in kodierungen)) throw new Error(`funde: Kodierung ${fall.kodierung}`);
  let bytes = kodierungen[fall.kodierung](text);
  if ("laenge" in fall) bytes = bytes.subarray(0, fall.laenge);
  const mal = fall.wiederholen ?? 1;
  const aus = new Uint8Array(bytes.length * mal);
  for (let i = 0; i < mal; ++i) aus.set(bytes, i * bytes.length);
  return aus;
}

// Each case: its name, the table's row, the original, the data (changed)
// and the known start (empty for none).
export function faelle(tabelle = process.env.PWD_FUNDE) {
  const ordner = path.dirname(tabelle);
  return JSON.parse(readFileSync(tabelle, "utf8")).faelle.map((fall) => {
    const klar = original(fall, ordner);
    const passwort = new TextEncoder().encode(fall.passwort);
    let daten;
    if (fall.zeilen) {
      // Each line from position 0; its LF stays.
      const teile = [];
      let anfang = 0;
      for (let i = 0; i <= klar.length; ++i) {
        if (i === klar.length || klar[i] === 0x0a) {
          teile.push(aendern(passwort, klar.subarray(anfang, i)));
          if (i < klar.length) teile.push(Uint8Array.of(0x0a));
          anfang = i + 1;
        }
      }
      daten = new Uint8Array(klar.length);
      let stelle = 0;
      for (const t of teile) {
        daten.set(t, stelle);
        stelle += t.length;
      }
    } else {
      daten = aendern(passwort, klar);
    }
    return { name: fall.name, fall, klar, daten, bekannt: klar.subarray(0, fall.bekannt) };
  });
}

// A result of finden as the table writes it: the password as ASCII.
export function wieTabelle(fund) {
  if (fund === null) return null;
  return {
    passwort: String.fromCharCode(...fund.passwort),
    laenge: fund.laenge,
    sicherheit: fund.sicherheit,
    sprache: fund.sprache,
  };
}

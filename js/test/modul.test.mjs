// SPDX-License-Identifier: MIT
// The module under Node's test runner: the known-answer vectors, random
// cases against the independent model tests/referenz.py (seed printed,
// replayed with PWD_SAAT=N), pieces against the whole, and every refusal.
// PWD_MODUL names the built module, PWD_VEKTOREN the vector table,
// PWD_REFERENZ the model's helper and PWD_PYTHON its interpreter.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import { pathToFileURL } from "node:url";

const modulUrl = pathToFileURL(process.env.PWD_MODUL).href;
const { bereit, pwd, pwdBytes, legen } = await import(modulUrl);
await bereit();

const hex = (b) => Buffer.from(b).toString("hex");
const ausHex = (h) => new Uint8Array(Buffer.from(h === "-" ? "" : h, "hex"));
const ende = 1n << 64n;

// A small generator with a seed, so that a failing run can be replayed.
function zufall(saat) {
  let s = saat >>> 0;
  const naechste = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const ganz = (n) => Math.floor(naechste() * n);
  const bytes = (n, nullen) => {
    const b = new Uint8Array(n);
    for (let i = 0; i < n; ++i) {
      b[i] = nullen && ganz(8) === 0 ? 0 : ganz(256);
    }
    return b;
  };
  const stelle = () => {
    switch (ganz(3)) {
      case 0:
        return ganz(1000);
      case 1:
        return BigInt(ganz(2 ** 30)) * BigInt(ganz(2 ** 30));
      default:
        return ende - 1n - BigInt(ganz(2 ** 31));
    }
  };
  return { ganz, bytes, stelle };
}

// The model's bytes for many cases in one run of the helper.
function referenz(faelle) {
  const eingabe = faelle
    .map((f) =>
      JSON.stringify({
        passwort: hex(f.passwort),
        text: hex(f.text),
        position: f.position.toString(),
      }),
    )
    .join("\n");
  const aus = execFileSync(process.env.PWD_PYTHON ?? "python3", [process.env.PWD_REFERENZ], {
    input: eingabe + "\n",
    maxBuffer: 1 << 28,
  });
  return aus
    .toString()
    .trim()
    .split("\n")
    .map((z) => JSON.parse(z));
}

function vektoren() {
  return readFileSync(process.env.PWD_VEKTOREN, "utf8")
    .split("\n")
    .filter((z) => z.trim() !== "" && !z.startsWith("#"))
    .map((z) => {
      const [name, passwort, text, chiffre] = z.trim().split(/\s+/);
      return { name, passwort: ausHex(passwort), text: ausHex(text), chiffre: ausHex(chiffre) };
    });
}

const bisNull = (b) => {
  const i = b.indexOf(0);
  return i < 0 ? b : b.subarray(0, i);
};

test("known-answer vectors through every form", () => {
  const alle = vektoren();
  assert.ok(alle.length >= 10);
  for (const v of alle) {
    assert.equal(hex(pwdBytes(v.passwort, v.text)), hex(v.chiffre), v.name);
    assert.equal(hex(legen(v.passwort).anwenden(v.text)), hex(v.chiffre), v.name);
    if (!v.passwort.includes(0) && !v.text.includes(0)) {
      assert.equal(hex(pwd(v.passwort, v.text)), hex(bisNull(v.chiffre)), v.name);
    }
    // The change is its own inverse.
    assert.equal(hex(pwdBytes(v.passwort, v.chiffre)), hex(v.text), v.name);
  }
});

test("random cases against the model", (t) => {
  const saat = process.env.PWD_SAAT ? Number(process.env.PWD_SAAT) : Date.now() % 2 ** 31;
  t.diagnostic(`Saat ${saat} (wiederholen mit PWD_SAAT=${saat})`);
  const z = zufall(saat);
  const faelle = [];
  for (let i = 0; i < 300; ++i) {
    const passwort = z.bytes(z.ganz(4) === 0 ? 255 - z.ganz(3) : z.ganz(256), z.ganz(4) === 0);
    const text = z.bytes(z.ganz(3) === 0 ? z.ganz(5000) : z.ganz(300), z.ganz(3) === 0);
    faelle.push({ passwort, text, position: z.stelle() });
  }
  // Longer than the module's working piece of 1 MiB: the pieces inside it
  // take their positions on.
  faelle.push({ passwort: z.bytes(255), text: z.bytes(2621447), position: ende - 2621447n });
  faelle.push({ passwort: z.bytes(173), text: z.bytes(1 << 21), position: 12345 });
  const erwartet = referenz(faelle);
  faelle.forEach((f, i) => {
    const was = `Fall ${i}, Saat ${saat}`;
    assert.equal(hex(pwdBytes(f.passwort, f.text, f.position)), erwartet[i].bytes, was);
    assert.equal(hex(legen(f.passwort).anwenden(f.text, f.position)), erwartet[i].bytes, was);
    if (bisNull(f.passwort).length <= 255) {
      assert.equal(hex(pwd(f.passwort, f.text)), erwartet[i].cstring, was);
    }
  });
});

test("pieces with their positions give the whole", (t) => {
  const saat = process.env.PWD_SAAT ? Number(process.env.PWD_SAAT) : Date.now() % 2 ** 31;
  t.diagnostic(`Saat ${saat}`);
  const z = zufall(saat ^ 0x5a5a);
  for (const laenge of [0, 1, 255, 4097, 3 * (1 << 20) + 17]) {
    const passwort = z.bytes(1 + z.ganz(255));
    const daten = z.bytes(laenge);
    const anfang = ende - BigInt(laenge) - BigInt(z.ganz(1000));
    const ganz = pwdBytes(passwort, daten, anfang);
    const key = legen(passwort);
    const teile = new Uint8Array(laenge);
    const einzeln = new Uint8Array(laenge);
    for (let i = 0; i < laenge; ) {
      const n = Math.min(laenge - i, 1 + z.ganz(laenge > 10000 ? 700000 : 300));
      teile.set(key.anwenden(daten.subarray(i, i + n), anfang + BigInt(i)), i);
      einzeln.set(pwdBytes(passwort, daten.subarray(i, i + n), anfang + BigInt(i)), i);
      i += n;
    }
    assert.equal(hex(teile), hex(ganz), `${laenge} Bytes`);
    assert.equal(hex(einzeln), hex(ganz), `${laenge} Bytes`);
  }
  // A number and a bigint are the same position.
  const d = z.bytes(1000);
  assert.equal(hex(pwdBytes("tulpen", d, 2 ** 40 + 3)), hex(pwdBytes("tulpen", d, 2n ** 40n + 3n)));
});

test("strings are their UTF-8 bytes, results are copies", () => {
  const utf8 = new TextEncoder();
  assert.equal(
    hex(pwd("Tülpchen", "Grüße, Welt")),
    hex(pwd(utf8.encode("Tülpchen"), utf8.encode("Grüße, Welt"))),
  );
  assert.equal(hex(pwd("tulpen", "Hallo Welt!")), "466469626a335960697a24");
  const erstes = pwdBytes("tulpen", "Hallo Welt!");
  pwdBytes("anders", "xxxxxxxxxxxxxxxxxxx");
  legen("noch eins").anwenden("yyyyyyyyyyyyyyy");
  assert.equal(hex(erstes), "466469626a335960697a24");
  const eingabe = utf8.encode("Hallo Welt!");
  pwdBytes("tulpen", eingabe);
  assert.equal(Buffer.from(eingabe).toString(), "Hallo Welt!", "die Eingabe bleibt");
  // The C-string form stops at the first zero byte of password and text,
  // and its result at the first zero byte it makes (0x0e under key "a").
  assert.equal(hex(pwd("a\0" + "x".repeat(300), "abc\0def")), "6f6c6d");
  assert.equal(hex(pwd("a", new Uint8Array([0x78, 0x0e, 0x79]))), "76");
});

test("every refusal is a RangeError with a German message", () => {
  const lang = "p".repeat(256);
  const key = legen("tulpen");
  const faelle = [
    [() => pwd(lang, "text"), /Passwort ist 256 Bytes lang, erlaubt sind höchstens 255/],
    [() => pwd(new Uint8Array(300).fill(1), "text"), /Passwort ist 300 Bytes lang/],
    [() => pwdBytes(lang, "text"), /Passwort ist 256 Bytes lang/],
    [() => legen(lang), /Passwort ist 256 Bytes lang/],
    [() => pwdBytes("pw", "ab", ende - 1n), /2 Bytes ab Position 18446744073709551615 reichen über das Ende des Stroms/],
    [() => pwdBytes("pw", "", ende), /Position 18446744073709551616 liegt hinter dem Ende des Stroms/],
    [() => pwdBytes("pw", "ab", 2 ** 64), /Position 18446744073709552000 liegt über 2\^53 - 1/],
    [() => pwdBytes("pw", "ab", 2 ** 53), /liegt über 2\^53 - 1.*als BigInt angeben/],
    [() => key.anwenden("ab", Number.MAX_SAFE_INTEGER + 2), /liegt über 2\^53 - 1/],
    [() => pwdBytes("pw", "ab", -1), /Position -1 ist negativ/],
    [() => pwdBytes("pw", "ab", -1n), /negativ/],
    [() => pwdBytes("pw", "ab", 1.5), /keine ganze Zahl/],
    [() => pwdBytes("pw", "ab", NaN), /keine ganze Zahl/],
    [() => key.anwenden("ab", ende - 1n), /über das Ende des Stroms/],
    [() => key.anwenden("ab", -3), /negativ/],
    [() => key.anwenden("ab", 0.25), /keine ganze Zahl/],
  ];
  for (const [aufruf, meldung] of faelle) {
    assert.throws(aufruf, (e) => e instanceof RangeError && meldung.test(e.message), String(aufruf));
  }
  // At the limits, no refusal: 255 bytes, and data that ends at 2^64.
  assert.equal(pwdBytes("p".repeat(255), "ab", ende - 2n).length, 2);
  assert.equal(key.anwenden("ab", ende - 2n).length, 2);
  assert.equal(pwdBytes("pw", "", ende - 1n).length, 0);
  // The largest number that is every whole number below it still counts,
  // and the same position as a bigint gives the same bytes.
  assert.deepEqual(
    pwdBytes("pw", "ab", Number.MAX_SAFE_INTEGER),
    pwdBytes("pw", "ab", BigInt(Number.MAX_SAFE_INTEGER)),
  );
  assert.deepEqual(key.anwenden("ab", 2n ** 53n + 1n), pwdBytes("tulpen", "ab", 2n ** 53n + 1n));
  assert.equal(pwd("p".repeat(255), "ab").length, 2);
  // Wrong types are TypeErrors.
  for (const aufruf of [
    () => pwdBytes("pw", "ab", "3"),
    () => pwdBytes("pw", 17),
    () => pwd(["a"], "b"),
    () => legen(null),
    () => key.anwenden([1, 2]),
  ]) {
    assert.throws(aufruf, TypeError, String(aufruf));
  }
});

test("what has no bytes is refused with a German TypeError, never stood in for", () => {
  const typ = (meldung) => (e) => e instanceof TypeError && meldung.test(e.message);
  const key = legen("tulpen");
  // Half of a surrogate pair has no UTF-8 form: TextEncoder would put
  // U+FFFD in its place, another password and other bytes.
  const halb = /eine halbe Zeichenkodierung \(U\+D800\), die UTF-8 nicht darstellen kann$/;
  const faelle = [
    [() => pwdBytes("\uD800", "xyz"), /^pwd: das Passwort enthält eine halbe Zeichenkodierung \(U\+D800\)/],
    [() => pwdBytes("ab\uD800", "xyz"), halb],
    [() => pwdBytes("tulpen", "x\uD800"), /^pwd: die Daten enthalten eine halbe/],
    [() => pwdBytes("tulpen", "x\uDC00y"), /\(U\+DC00\)/],
    [() => pwdBytes("tulpen", "\uDBFFx\uD800\uDC00"), /\(U\+DBFF\)/],
    [() => pwd("\uD800", "xyz"), /das Passwort enthält eine halbe/],
    [() => pwd("tulpen", "a\uDFFF"), /^pwd: der Text enthält eine halbe Zeichenkodierung \(U\+DFFF\)/],
    [() => legen("\uD800"), halb],
    [() => key.anwenden("\uD800"), /die Daten enthalten/],
    [() => pwdBytes("pw", 17), /^pwd: die Daten müssen ein Uint8Array oder ein String sein$/],
    [() => key.anwenden([1, 2]), /^pwd: die Daten müssen ein Uint8Array oder ein String sein$/],
    [() => legen(null), /^pwd: das Passwort muss ein Uint8Array oder ein String sein$/],
    [() => pwd("a", 5), /^pwd: der Text muss ein Uint8Array oder ein String sein$/],
  ];
  // A buffer handed on (postMessage with transfer) is detached: its view
  // reads as empty.
  const weg = () => {
    const b = new Uint8Array([1, 2, 3]);
    structuredClone(b.buffer, { transfer: [b.buffer] });
    return b;
  };
  const daten = /^pwd: die Daten liegen in einem abgetrennten ArrayBuffer \(detached\), dessen Bytes nicht mehr da sind$/;
  const passwort = /^pwd: das Passwort liegt in einem abgetrennten ArrayBuffer/;
  faelle.push(
    [() => pwdBytes("tulpen", weg()), daten],
    [() => key.anwenden(weg()), daten],
    [() => pwdBytes(weg(), "abc"), passwort],
    [() => legen(weg()), passwort],
    [() => pwd(weg(), "abc"), passwort],
    [() => pwd("tulpen", weg()), /^pwd: der Text liegt in einem abgetrennten/],
  );
  for (const [aufruf, meldung] of faelle) {
    assert.throws(aufruf, typ(meldung), String(aufruf));
  }
  // A whole pair, and an empty array that was never detached, are taken.
  assert.equal(hex(pwdBytes("tulpen", "\uD83D\uDE00")), hex(pwdBytes("tulpen", new TextEncoder().encode("\u{1F600}"))));
  assert.equal(pwdBytes("tulpen", new Uint8Array(0)).length, 0);
  assert.equal(pwdBytes("tulpen", new Uint8Array(new ArrayBuffer(8), 8)).length, 0);
});

test("no call before bereit() has resolved, as pwd.d.ts says", async () => {
  const frisch = await import(`${modulUrl}?frisch`);
  const vorher = /^pwd: zuerst await bereit\(\) aufrufen$/;
  const aufrufe = [
    () => frisch.pwd("a", "b"),
    () => frisch.pwdBytes("a", "b"),
    () => frisch.legen("a"),
    () => frisch.finden("abc"),
  ];
  const abgelehnt = (e) => e.constructor === Error && vorher.test(e.message);
  for (const aufruf of aufrufe) {
    assert.throws(aufruf, abgelehnt, String(aufruf));
  }
  // Nor while loading is under way: the calls do not wait.
  const laden = frisch.bereit();
  assert.equal(frisch.bereit(), laden);
  for (const aufruf of aufrufe) {
    assert.throws(aufruf, abgelehnt, String(aufruf));
  }
  await laden;
  assert.equal(hex(frisch.pwd("tulpen", "Hallo Welt!")), "466469626a335960697a24");
  // The declarations say so, for bereit() and for each call.
  const typen = readFileSync(new URL("pwd.d.ts", modulUrl), "utf8");
  assert.doesNotMatch(typen, /waits for it/);
  const bereitDoku = typen.slice(0, typen.indexOf("export function bereit"));
  assert.match(bereitDoku.replace(/\s*\n\s*\*\s*/g, " "), /do not wait for it.*"pwd: zuerst await bereit\(\) aufrufen"/);
  for (const name of ["pwd", "pwdBytes", "legen", "finden"]) {
    const anfang = typen.lastIndexOf("/**", typen.indexOf(`export function ${name}(`));
    const doku = typen.slice(anfang, typen.indexOf(`export function ${name}(`)).replace(/\s*\n\s*\*\s*/g, " ");
    assert.match(doku, /Error before `bereit\(\)` has resolved/, name);
  }
  const stelleDoku = typen.slice(typen.lastIndexOf("/**", typen.indexOf("export function pwdBytes(")));
  assert.match(stelleDoku.replace(/\s*\n\s*\*\s*/g, " "), /a `number` above 2\^53 - 1/);
});

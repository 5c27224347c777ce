// SPDX-License-Identifier: MIT
// The cipher for JavaScript: the library's own C++ sources, built for
// WebAssembly, behind the same four forms as its C interface. The module
// carries the WebAssembly itself (pwd_wasm.js, written by the build), so it
// loads nothing from anywhere. Loading is asynchronous once (await bereit()),
// every call after it synchronous. Bytes go in and out as Uint8Array; a
// string is taken as its UTF-8 bytes. Refusals are RangeErrors, values of
// the wrong kind TypeErrors, both with German messages.
//
// The cipher hides text from a casual glance only. It protects nothing
// against anyone who tries: do not use it to keep secrets.
import { wasmBase64 } from "./pwd_wasm.js";

let laengeMax = 0; // PWD_PASSWORT_MAX and
let schluesselGroesse = 0; // PWD_SCHLUESSEL_GROESSE, read from the module
// Bytes changed per call into the WebAssembly memory: larger data passes in
// pieces of this size, so the memory stays the same whatever the length.
const stueckGroesse = 1 << 20;
// The search takes the data's start and the known start from the two
// halves of the working piece: each up to half of it, more than the
// 256 KiB that pwd_finden reads of either.
const probeGroesse = stueckGroesse / 2;
// struct pwd_fund in the WebAssembly memory (wasm32: int and size_t of 4
// bytes, a pointer of 4): gefunden, laenge, passwort[256], sicherheit,
// sprache.
const fund = { laenge: 4, passwort: 8, sicherheit: 264, sprache: 268, groesse: 272 };
const streamEnde = 1n << 64n;
const int32Max = 0x7fffffff;

let laden = null;
let w = null; // the instance's exports, once loaded
let arbeit = 0; // the working piece in the WebAssembly memory
let passwortPlatz = 0; // room for a password and its terminator
let fundPlatz = 0; // the search's pwd_fund

function speicher() {
  // A new view each time: the memory's buffer changes when it grows.
  return new Uint8Array(w.memory.buffer);
}

function ausBase64(text) {
  const roh = atob(text);
  const bytes = new Uint8Array(roh.length);
  for (let i = 0; i < roh.length; ++i) {
    bytes[i] = roh.charCodeAt(i);
  }
  return bytes;
}

async function starten() {
  if (typeof WebAssembly !== "object" || WebAssembly === null) {
    throw new Error("pwd: diese Umgebung führt kein WebAssembly aus");
  }
  const { instance } = await WebAssembly.instantiate(ausBase64(wasmBase64), {});
  const e = instance.exports;
  e._initialize();
  const grenze = (name) => new DataView(e.memory.buffer).getUint32(e[name].value, true);
  laengeMax = grenze("pwd_passwort_max");
  schluesselGroesse = grenze("pwd_schluessel_groesse");
  const platz = e.malloc(stueckGroesse);
  const pw = e.malloc(laengeMax + 1);
  const f = e.malloc(fund.groesse);
  if (platz === 0 || pw === 0 || f === 0) {
    throw new Error("pwd: kein Arbeitsspeicher für WebAssembly");
  }
  w = e;
  arbeit = platz;
  passwortPlatz = pw;
  fundPlatz = f;
}

/** Loads the WebAssembly; resolves once every other call may be made. */
export function bereit() {
  if (laden === null) {
    laden = starten();
    laden.catch(() => {
      laden = null;
    });
  }
  return laden;
}

function geladen() {
  if (w === null) {
    throw new Error("pwd: zuerst await bereit() aufrufen");
  }
}

const utf8 = new TextEncoder();

// What an argument is called in a message, with its verbs in number.
const passwortName = { name: "das Passwort", muss: "muss", hat: "enthält", liegt: "liegt" };
const datenName = { name: "die Daten", muss: "müssen", hat: "enthalten", liegt: "liegen" };
const textName = { name: "der Text", muss: "muss", hat: "enthält", liegt: "liegt" };
const bekanntName = { name: "der bekannte Anfang", muss: "muss", hat: "enthält", liegt: "liegt" };

const einzeln = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

// Whether the bytes of a Uint8Array are gone: its ArrayBuffer was
// transferred (postMessage) or otherwise detached, and reads as empty.
function abgetrennt(a) {
  const puffer = a.buffer;
  if (typeof puffer.detached === "boolean") {
    return puffer.detached;
  }
  if (a.byteLength !== 0) {
    return false;
  }
  try {
    new Uint8Array(puffer);
    return false;
  } catch {
    return true;
  }
}

// A value as bytes: a Uint8Array as it is, a string as its UTF-8 bytes. A
// string with half of a surrogate pair has no UTF-8 form, and a detached
// buffer no bytes: both are refused, never stood in for.
function bytesVon(wert, n) {
  if (typeof wert === "string") {
    const t = typeof wert.isWellFormed === "function" && wert.isWellFormed() ? null : wert.match(einzeln);
    if (t) {
      const code = t[0].charCodeAt(0).toString(16).toUpperCase();
      throw new TypeError(
        `pwd: ${n.name} ${n.hat} eine halbe Zeichenkodierung (U+${code}), die UTF-8 nicht darstellen kann`,
      );
    }
    return utf8.encode(wert);
  }
  if (wert instanceof Uint8Array) {
    if (abgetrennt(wert)) {
      throw new TypeError(
        `pwd: ${n.name} ${n.liegt} in einem abgetrennten ArrayBuffer (detached), dessen Bytes nicht mehr da sind`,
      );
    }
    return wert;
  }
  throw new TypeError(`pwd: ${n.name} ${n.muss} ein Uint8Array oder ein String sein`);
}

function passwortVon(wert) {
  const p = bytesVon(wert, passwortName);
  if (p.length > laengeMax) {
    throw new RangeError(
      `pwd: das Passwort ist ${p.length} Bytes lang, erlaubt sind höchstens ${laengeMax}`,
    );
  }
  return p;
}

// The stream position as a bigint: a whole number from 0 on, with the
// `laenge` bytes from it within the stream's 2^64 bytes.
function stelleVon(position, laenge) {
  let s;
  if (typeof position === "bigint") {
    s = position;
  } else if (typeof position === "number") {
    if (!Number.isInteger(position)) {
      throw new RangeError(`pwd: die Position ${position} ist keine ganze Zahl`);
    }
    // Above 2^53 - 1 a number no longer holds every whole number: the
    // position meant may not be the one given.
    if (position > Number.MAX_SAFE_INTEGER) {
      throw new RangeError(
        `pwd: die Position ${position} liegt über 2^53 - 1, wo eine Zahl nicht jede ganze Zahl trifft; größere Positionen als BigInt angeben`,
      );
    }
    s = BigInt(position);
  } else {
    throw new TypeError("pwd: die Position muss eine Zahl oder ein BigInt sein");
  }
  if (s < 0n) {
    throw new RangeError(`pwd: die Position ${s} ist negativ`);
  }
  if (s >= streamEnde) {
    throw new RangeError(
      `pwd: die Position ${s} liegt hinter dem Ende des Stroms (2^64 Bytes)`,
    );
  }
  if (s + BigInt(laenge) > streamEnde) {
    throw new RangeError(
      `pwd: ${laenge} Bytes ab Position ${s} reichen über das Ende des Stroms (2^64 Bytes) hinaus`,
    );
  }
  return s;
}

// Changes `daten` piece by piece in the working piece: `rufen(stelle, n)`
// changes the n bytes there as bytes from `stelle` on.
function stueckweise(daten, stelle, rufen) {
  const aus = new Uint8Array(daten.length);
  for (let i = 0; i < daten.length; i += stueckGroesse) {
    const n = Math.min(stueckGroesse, daten.length - i);
    speicher().set(daten.subarray(i, i + n), arbeit);
    if (rufen(stelle + BigInt(i), n) !== 0) {
      throw new Error("pwd: die Bibliothek hat den Aufruf abgelehnt");
    }
    aus.set(speicher().subarray(arbeit, arbeit + n), i);
  }
  return aus;
}

/** The length of a C string in `bytes`: up to its first zero byte. */
function bisNull(bytes) {
  const erste = bytes.indexOf(0);
  return erste < 0 ? bytes.length : erste;
}

/** A NUL-terminated ASCII string in the WebAssembly memory. */
function cText(platz) {
  const m = speicher();
  const ende = m.indexOf(0, platz);
  return String.fromCharCode(...m.subarray(platz, ende));
}

/**
 * The C-string form: the password and the text each up to their first zero
 * byte; returns the changed bytes up to the first zero byte of the result.
 */
export function pwd(password, text) {
  geladen();
  const p = bytesVon(password, passwortName);
  const pLaenge = bisNull(p);
  if (pLaenge > laengeMax) {
    throw new RangeError(
      `pwd: das Passwort ist ${pLaenge} Bytes lang, erlaubt sind höchstens ${laengeMax}`,
    );
  }
  const t = bytesVon(text, textName);
  const tLaenge = bisNull(t);
  if (tLaenge > int32Max) {
    throw new RangeError(
      `pwd: der Text ist ${tLaenge} Bytes lang, erlaubt sind höchstens ${int32Max}`,
    );
  }
  const platz = w.malloc(tLaenge + 1);
  if (platz === 0) {
    throw new Error("pwd: kein Arbeitsspeicher für den Text");
  }
  try {
    const m = speicher();
    m.set(p.subarray(0, pLaenge), passwortPlatz);
    m[passwortPlatz + pLaenge] = 0;
    m.set(t.subarray(0, tLaenge), platz);
    m[platz + tLaenge] = 0;
    const r = w.pwd(passwortPlatz, platz, platz);
    if (r < 0) {
      throw new Error("pwd: kein Arbeitsspeicher für den Schlüssel");
    }
    return speicher().slice(platz, platz + r);
  } finally {
    w.free(platz);
  }
}

/**
 * The binary-safe form: any bytes, changed as the bytes of a stream from
 * `position` (a number or a bigint) on.
 */
export function pwdBytes(password, data, position = 0) {
  geladen();
  const p = passwortVon(password);
  const d = bytesVon(data, datenName);
  const s = stelleVon(position, d.length);
  speicher().set(p, passwortPlatz);
  return stueckweise(d, s, (stelle, n) =>
    w.pwd_bytes(passwortPlatz, p.length, stelle, arbeit, n, arbeit),
  );
}

// The keys' room in the WebAssembly memory goes back when a key is gone.
const freigabe = new FinalizationRegistry((platz) => {
  if (w !== null) {
    w.free(platz);
  }
});

class Schluessel {
  #platz;

  constructor(platz) {
    this.#platz = platz;
    freigabe.register(this, platz);
  }

  /** Changes `data` as the bytes of a stream from `position` on. */
  anwenden(data, position = 0) {
    const d = bytesVon(data, datenName);
    const s = stelleVon(position, d.length);
    const platz = this.#platz;
    return stueckweise(d, s, (stelle, n) =>
      w.pwd_anwenden(platz, stelle, arbeit, n, arbeit),
    );
  }
}

/** A prepared key, laid once from the password, for pieces of a stream. */
export function legen(password) {
  geladen();
  const p = passwortVon(password);
  const platz = w.malloc(schluesselGroesse);
  if (platz === 0) {
    throw new Error("pwd: kein Arbeitsspeicher für den Schlüssel");
  }
  speicher().set(p, passwortPlatz);
  if (w.pwd_legen(platz, passwortPlatz, p.length) !== 0) {
    w.free(platz);
    throw new Error("pwd: die Bibliothek hat das Passwort abgelehnt");
  }
  return new Schluessel(platz);
}

const keinAnfang = new Uint8Array(0);

// The options of finden: only `bekannt` and `zeilen`, so that a misspelt
// one is not a search without it.
function findenOptionen(optionen) {
  if (optionen === undefined) {
    return { bekannt: keinAnfang, zeilen: false };
  }
  if (typeof optionen !== "object" || optionen === null) {
    throw new TypeError("pwd: die Optionen von finden müssen ein Objekt sein");
  }
  for (const name of Object.keys(optionen)) {
    if (name !== "bekannt" && name !== "zeilen") {
      throw new TypeError(`pwd: finden kennt die Option „${name}“ nicht, nur bekannt und zeilen`);
    }
  }
  const { bekannt, zeilen } = optionen;
  if (zeilen !== undefined && typeof zeilen !== "boolean") {
    throw new TypeError("pwd: die Option zeilen muss true oder false sein");
  }
  return {
    bekannt: bekannt === undefined ? keinAnfang : bytesVon(bekannt, bekanntName),
    zeilen: zeilen === true,
  };
}

/**
 * Looks for a password that turns `daten` (changed by pwdBytes at position
 * 0, or line by line with `zeilen`) back into text, as pwd_finden does;
 * `bekannt` is the start of the original, if known. Returns null when none
 * is found, otherwise { passwort, laenge, sicherheit, sprache }.
 */
export function finden(daten, optionen) {
  geladen();
  const { bekannt, zeilen } = findenOptionen(optionen);
  const d = bytesVon(daten, datenName);
  // pwd_finden reads no more than its sample of either: the rest stays
  // where it is, and the memory is the same whatever the data's length.
  const n = Math.min(d.length, probeGroesse);
  const k = Math.min(bekannt.length, n);
  const anfangPlatz = arbeit + probeGroesse;
  const m = speicher();
  m.set(d.subarray(0, n), arbeit);
  m.set(bekannt.subarray(0, k), anfangPlatz);
  try {
    if (w.pwd_finden(arbeit, n, anfangPlatz, k, zeilen ? 1 : 0, fundPlatz) !== 0) {
      throw new Error("pwd: kein Arbeitsspeicher für die Suche");
    }
    const f = new DataView(w.memory.buffer, fundPlatz, fund.groesse);
    if (f.getInt32(0, true) === 0) {
      return null;
    }
    const laenge = f.getUint32(fund.laenge, true);
    const passwort = fundPlatz + fund.passwort;
    return {
      passwort: speicher().slice(passwort, passwort + laenge),
      laenge,
      sicherheit: f.getInt32(fund.sicherheit, true),
      sprache: cText(f.getUint32(fund.sprache, true)),
    };
  } finally {
    // The password found is a secret, and the known start is the text: both
    // leave the memory with the call.
    const nachher = speicher();
    nachher.fill(0, fundPlatz, fundPlatz + fund.groesse);
    nachher.fill(0, anfangPlatz, anfangPlatz + k);
  }
}

// SPDX-License-Identifier: MIT
// The page: text and files changed through the pwd module (pwd.js, a
// classic script with the WebAssembly inside), and the password of a file
// searched in a Web Worker, all of it in the browser.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const text = $("text");
  const passwort = $("passwort");
  const kodierung = $("kodierung");
  const umwandeln = $("umwandeln");
  const textmeldung = $("textmeldung");
  const ergebnis = $("ergebnis");
  const kopieren = $("kopieren");
  const codesZeigen = $("codes-zeigen");
  const codes = $("codes");
  const datei = $("datei");
  const ablage = $("ablage");
  const fortschritt = $("fortschritt");
  const fortschrittText = $("fortschritt-text");
  const abbrechen = $("abbrechen");
  const herunterladen = $("herunterladen");
  const dateimeldung = $("dateimeldung");
  const bekannt = $("bekannt");
  const bekanntWeg = $("bekannt-weg");
  const findenKnopf = $("finden");

  // Pieces of a file read, changed and kept at a time.
  const stueckGroesse = 4 << 20;

  function melden(ort, nachricht, fehler) {
    ort.textContent = nachricht;
    ort.classList.toggle("fehler", Boolean(fehler));
  }

  class KodierFehler extends Error {}

  function unicode(zeichen) {
    return "U+" + zeichen.codePointAt(0).toString(16).toUpperCase().padStart(4, "0");
  }

  // A string as bytes of the chosen encoding; a character that the
  // encoding cannot hold is reported, never changed.
  function bytesVon(wert, was) {
    if (kodierung.value === "latin1") {
      const bytes = new Uint8Array(wert.length);
      for (let i = 0; i < wert.length; ++i) {
        const c = wert.charCodeAt(i);
        if (c > 0xff) {
          const zeichen = String.fromCodePoint(wert.codePointAt(i));
          throw new KodierFehler(
            `${was} enthält das Zeichen „${zeichen}“ (${unicode(zeichen)}), das es in Latin-1 nicht gibt. Wählen Sie UTF-8 oder entfernen Sie es.`,
          );
        }
        bytes[i] = c;
      }
      return bytes;
    }
    const einzeln = wert.match(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/);
    if (einzeln) {
      throw new KodierFehler(`${was} enthält eine halbe Zeichenkodierung (${unicode(einzeln[0])}), die UTF-8 nicht darstellen kann.`);
    }
    return new TextEncoder().encode(wert);
  }

  function textVon(bytes) {
    if (kodierung.value === "latin1") {
      let s = "";
      for (let i = 0; i < bytes.length; i += 8192) {
        s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      }
      return { s, ganz: true };
    }
    try {
      return { s: new TextDecoder("utf-8", { fatal: true }).decode(bytes), ganz: true };
    } catch {
      return { s: new TextDecoder("utf-8").decode(bytes), ganz: false };
    }
  }

  function passwortBytes() {
    const p = bytesVon(passwort.value, "Das Passwort");
    if (p.length > 255) {
      throw new KodierFehler(`Das Passwort ist ${p.length} Bytes lang; erlaubt sind höchstens 255.`);
    }
    return p;
  }

  function codesSetzen(bytes) {
    codes.textContent = "ASCII-Codes: " + Array.from(bytes).join(" ");
  }

  function textUmwandeln() {
    ergebnis.value = "";
    codes.textContent = "";
    kopieren.disabled = true;
    let p;
    let t;
    try {
      p = passwortBytes();
      t = bytesVon(text.value, "Der Text");
    } catch (e) {
      if (!(e instanceof KodierFehler)) throw e;
      melden(textmeldung, e.message, true);
      return;
    }
    const aus = pwdModul.pwdBytes(p, t);
    const { s, ganz } = textVon(aus);
    ergebnis.value = s;
    codesSetzen(aus);
    kopieren.disabled = false;
    let nachricht = `${aus.length} Bytes umgewandelt.`;
    if (p.length === 0) {
      nachricht += " Ohne Passwort bleibt der Text, wie er ist.";
    }
    if (!ganz) {
      nachricht += " Das Ergebnis ist kein gültiges UTF-8; die Bytecodes zeigen die genauen Bytes.";
    }
    melden(textmeldung, nachricht, !ganz);
  }

  async function ergebnisKopieren() {
    try {
      await navigator.clipboard.writeText(ergebnis.value);
    } catch {
      ergebnis.select();
      document.execCommand("copy");
    }
    melden(textmeldung, "Ergebnis kopiert.");
  }

  // The job of the file section, one at a time: a file changed (cancelled
  // between two pieces) or a password searched (in a Web Worker, stopped
  // at once).
  let lauf = null;
  let adresse = null;
  // The module loaded, or why it could not be; the file chosen last, which
  // "Passwort finden" searches.
  let bereit = false;
  let ladefehler = null;
  let gewaehlt = null;

  // Characters that a browser does not keep in a file name it saves.
  const verboten = /[\u0000-\u001f\u007f"*/:<>?\\|\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

  // A part of a name as a browser saves it: no hidden file (no dot at the
  // start), no space or dot at the end, no "~" first, "_" for each
  // forbidden character.
  function sauber(teil) {
    return teil.replace(verboten, "_").replace(/^[\s.~]+|[\s.]+$/g, "");
  }

  // The download's name, as the browser saves it: NAME without its ".pwd",
  // where something is left of NAME, otherwise NAME.pwd.
  function zielName(name) {
    const ohne = name.replace(/\.pwd$/i, "");
    if (ohne !== name && sauber(ohne) !== "") {
      return sauber(ohne);
    }
    return (sauber(name) || "datei") + ".pwd";
  }

  function mib(n) {
    return (n / (1 << 20)).toLocaleString("de-DE", { maximumFractionDigits: 1 }) + " MiB";
  }

  function fortschrittSetzen(fertig, gesamt) {
    fortschritt.value = gesamt === 0 ? 1 : fertig / gesamt;
    fortschrittText.textContent = gesamt === 0 ? "" : `${Math.floor((fertig / gesamt) * 100)} % von ${mib(gesamt)}`;
  }

  function fortschrittZurueck() {
    fortschritt.value = 0;
    fortschrittText.textContent = "";
  }

  function ergebnisFreigeben() {
    herunterladen.hidden = true;
    herunterladen.removeAttribute("download");
    herunterladen.href = "#";
    if (adresse !== null) {
      URL.revokeObjectURL(adresse);
      adresse = null;
    }
  }

  // Stops the job that runs, if one does, without a message of its own:
  // returns what the user is to be told of it beside the new job's.
  function anhalten() {
    const alt = lauf;
    if (alt === null) return "";
    lauf = null;
    alt.abgebrochen = true;
    if (alt.arbeiter) alt.arbeiter.terminate();
    abbrechen.disabled = true;
    fortschrittZurueck();
    return alt.art === "suchen"
      ? ` Die Suche in „${alt.name}“ wurde abgebrochen.`
      : ` Die Umwandlung von „${alt.name}“ wurde abgebrochen.`;
  }

  async function dateiUmwandeln(f) {
    const vorher = anhalten();
    ergebnisFreigeben();
    let key;
    try {
      const p = passwortBytes();
      // The cipher under an empty password changes nothing: a file "done"
      // with it would be the same bytes under a new name.
      if (p.length === 0) {
        throw new KodierFehler(
          `Ohne Passwort bliebe „${f.name}“, wie die Datei ist. Geben Sie oben ein Passwort ein, oder suchen Sie ein verlorenes mit „Passwort finden“.`,
        );
      }
      key = pwdModul.legen(p);
    } catch (e) {
      if (!(e instanceof KodierFehler)) throw e;
      melden(dateimeldung, e.message + vorher, true);
      return;
    }
    const dieser = { art: "umwandeln", name: f.name, abgebrochen: false };
    lauf = dieser;
    abbrechen.disabled = false;
    fortschrittSetzen(0, f.size);
    melden(dateimeldung, `„${f.name}“ wird umgewandelt…${vorher}`);
    const anfang = performance.now();
    const teile = [];
    let stelle = 0;
    try {
      while (stelle < f.size) {
        const daten = new Uint8Array(await f.slice(stelle, stelle + stueckGroesse).arrayBuffer());
        if (dieser.abgebrochen) break;
        if (daten.length === 0) throw new Error("die Datei ist kürzer geworden");
        // Each changed piece goes into a Blob of its own at once: the page
        // holds no more than a piece or two, whatever the file's size.
        teile.push(new Blob([key.anwenden(daten, stelle)]));
        stelle += daten.length;
        fortschrittSetzen(stelle, f.size);
      }
    } catch (e) {
      if (lauf === dieser) {
        lauf = null;
        abbrechen.disabled = true;
        fortschrittZurueck();
        melden(dateimeldung, `„${f.name}“ konnte nicht gelesen werden: ${e.message}`, true);
      }
      return;
    }
    // A job that another one replaced says nothing: the new one speaks.
    if (lauf !== dieser) {
      return;
    }
    lauf = null;
    abbrechen.disabled = true;
    if (dieser.abgebrochen) {
      fortschrittZurueck();
      melden(dateimeldung, `Abgebrochen nach ${mib(stelle)} von ${mib(f.size)}. Es wurde nichts gespeichert.`);
      return;
    }
    const sekunden = (performance.now() - anfang) / 1000;
    adresse = URL.createObjectURL(new Blob(teile, { type: "application/octet-stream" }));
    const name = zielName(f.name);
    herunterladen.href = adresse;
    herunterladen.download = name;
    herunterladen.hidden = false;
    melden(
      dateimeldung,
      `Fertig: ${f.size.toLocaleString("de-DE")} Bytes in ${sekunden.toLocaleString("de-DE", { maximumFractionDigits: 2 })} s umgewandelt. „Herunterladen“ speichert sie als „${name}“.`,
    );
    herunterladen.dataset.sekunden = String(sekunden);
  }

  // How much of the file's start the worker reads: more than the search
  // takes of it (pwd_finden reads 256 KiB), and a fixed amount whatever the
  // file's size.
  const probe = 1 << 20;

  // The search's worker: the pwd module (pwdFabrik, from pwd.js) and this
  // function as a blob: URL, since a worker is loaded from no file://.
  // It reads the start of the file and of the known start, searches, and
  // says what it found.
  function sucher() {
    self.onmessage = async ({ data }) => {
      try {
        await pwdModul.bereit();
        const lesen = async (f) => (f === null ? undefined : new Uint8Array(await f.slice(0, data.probe).arrayBuffer()));
        const daten = await lesen(data.datei);
        const bekannt = await lesen(data.bekannt);
        self.postMessage({ art: "gelesen", bytes: daten.length });
        const fund = pwdModul.finden(daten, { bekannt });
        self.postMessage({
          art: "fund",
          fund: fund && {
            passwort: String.fromCharCode(...fund.passwort),
            laenge: fund.laenge,
            sicherheit: fund.sicherheit,
            sprache: fund.sprache,
          },
        });
      } catch (e) {
        self.postMessage({ art: "fehler", text: e.message });
      }
    };
  }

  let sucherAdresse = null;

  function sucherStarten() {
    if (sucherAdresse === null) {
      const quelle = `"use strict";\nconst pwdModul = (${pwdFabrik})();\n(${sucher})();\n`;
      sucherAdresse = URL.createObjectURL(new Blob([quelle], { type: "text/javascript" }));
    }
    return new Worker(sucherAdresse);
  }

  // What pwdkrypt --passwort-finden says, with the password itself.
  function fundText(fund) {
    const bytes = fund.laenge === 1 ? "1 Byte" : `${fund.laenge} Bytes`;
    const woher = fund.sprache === "" ? "aus dem bekannten Anfang" : `Sprache ${fund.sprache}`;
    return `Passwort gefunden: „${fund.passwort}“, ${bytes}, sicher zu ${fund.sicherheit} %, ${woher}.`;
  }

  function passwortFinden() {
    const f = gewaehlt;
    if (f === null || !bereit) return;
    anhalten();
    const anfang = bekannt.files.length > 0 ? bekannt.files[0] : null;
    const dieser = { art: "suchen", name: f.name, abgebrochen: false, arbeiter: sucherStarten() };
    lauf = dieser;
    abbrechen.disabled = false;
    fortschrittSetzen(0, Math.min(f.size, probe));
    melden(dateimeldung, `Das Passwort von „${f.name}“ wird gesucht…`);
    const beginn = performance.now();
    const ende = (nachricht, fehler, fertig) => {
      lauf = null;
      dieser.arbeiter.terminate();
      abbrechen.disabled = true;
      if (fertig) {
        fortschrittSetzen(1, 1);
      } else {
        fortschrittZurueck();
      }
      dateimeldung.dataset.sekunden = String((performance.now() - beginn) / 1000);
      melden(dateimeldung, nachricht, fehler);
    };
    dieser.arbeiter.onmessage = ({ data }) => {
      if (lauf !== dieser) return;
      if (data.art === "gelesen") {
        fortschritt.removeAttribute("value");
        fortschrittText.textContent = `gelesen: ${mib(data.bytes)}, die Suche läuft`;
      } else if (data.art === "fehler") {
        ende(`Die Suche in „${f.name}“ ist gescheitert: ${data.text}`, true, false);
      } else if (data.fund === null) {
        ende(`„${f.name}“: kein Passwort gefunden.`, true, true);
      } else {
        passwort.value = data.fund.passwort;
        ende(
          `${fundText(data.fund)} Es steht jetzt im Feld „Passwort“: Wählen Sie „${f.name}“ noch einmal, um die Datei damit umzuwandeln.`,
          false,
          true,
        );
      }
    };
    dieser.arbeiter.onerror = (e) => {
      e.preventDefault();
      if (lauf === dieser) ende(`Die Suche in „${f.name}“ ist gescheitert: ${e.message}`, true, false);
    };
    dieser.arbeiter.postMessage({ datei: f, bekannt: anfang, probe });
  }

  function dateiNehmen(liste) {
    if (!liste || liste.length === 0) return;
    // Before the module is there nothing can be done with the file: the
    // file section says why, rather than taking it silently.
    if (!bereit) {
      melden(
        dateimeldung,
        ladefehler ?? `„${liste[0].name}“ wurde nicht genommen: Die Seite lädt noch ihr WebAssembly. Wählen Sie die Datei gleich noch einmal.`,
        true,
      );
      return;
    }
    gewaehlt = liste[0];
    findenKnopf.disabled = false;
    dateiUmwandeln(gewaehlt);
  }

  umwandeln.addEventListener("click", textUmwandeln);
  kopieren.addEventListener("click", ergebnisKopieren);
  $("vergessen").addEventListener("click", () => {
    passwort.value = "";
    passwort.focus();
    melden(textmeldung, "Passwort gelöscht.");
  });
  codesZeigen.addEventListener("change", () => {
    codes.hidden = !codesZeigen.checked;
  });
  datei.addEventListener("change", () => {
    dateiNehmen(datei.files);
    datei.value = "";
  });
  abbrechen.addEventListener("click", () => {
    if (lauf === null) return;
    if (lauf.art === "suchen") {
      const name = lauf.name;
      anhalten();
      melden(dateimeldung, `Die Suche in „${name}“ wurde abgebrochen. Das Passwort blieb, wie es war.`);
    } else {
      lauf.abgebrochen = true;
    }
  });
  findenKnopf.addEventListener("click", passwortFinden);
  bekanntWeg.addEventListener("click", () => {
    bekannt.value = "";
    bekanntWeg.disabled = true;
  });
  bekannt.addEventListener("change", () => {
    bekanntWeg.disabled = bekannt.files.length === 0;
  });
  // A file dropped anywhere on the page goes to the drop zone, never to the
  // browser, which would open it in place of the page.
  for (const art of ["dragover", "drop"]) {
    document.addEventListener(art, (e) => e.preventDefault());
  }
  ablage.addEventListener("dragover", (e) => {
    e.preventDefault();
    ablage.classList.add("ueber");
  });
  ablage.addEventListener("dragleave", () => ablage.classList.remove("ueber"));
  ablage.addEventListener("drop", (e) => {
    e.preventDefault();
    ablage.classList.remove("ueber");
    dateiNehmen(e.dataTransfer && e.dataTransfer.files);
  });
  window.addEventListener("pagehide", () => {
    passwort.value = "";
  });

  pwdModul.bereit().then(
    () => {
      bereit = true;
      umwandeln.disabled = false;
      datei.disabled = false;
      bekannt.disabled = false;
      ablage.classList.remove("aus");
      ablage.removeAttribute("aria-disabled");
      document.body.dataset.bereit = "ja";
    },
    (e) => {
      // Said in both sections: neither text nor file can be changed.
      ladefehler =
        typeof WebAssembly === "undefined"
          ? "Dieser Browser führt kein WebAssembly aus (oder es ist abgeschaltet); ohne WebAssembly kann die Seite weder Text noch Dateien umwandeln."
          : `WebAssembly konnte nicht geladen werden: ${e.message}`;
      melden(textmeldung, ladefehler, true);
      melden(dateimeldung, ladefehler, true);
    },
  );
})();

// SPDX-License-Identifier: MIT
// The page: text and files changed through the pwd module (pwd.js, a
// classic script with the WebAssembly inside), all of it in the browser.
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

  // The file run: one at a time, cancelled between two pieces.
  let lauf = null;
  let adresse = null;

  function zielName(name) {
    return name.toLowerCase().endsWith(".pwd") && name.length > 4 ? name.slice(0, -4) : name + ".pwd";
  }

  function mib(n) {
    return (n / (1 << 20)).toLocaleString("de-DE", { maximumFractionDigits: 1 }) + " MiB";
  }

  function fortschrittSetzen(fertig, gesamt) {
    fortschritt.value = gesamt === 0 ? 1 : fertig / gesamt;
    fortschrittText.textContent = gesamt === 0 ? "" : `${Math.floor((fertig / gesamt) * 100)} % von ${mib(gesamt)}`;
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

  async function dateiUmwandeln(f) {
    if (lauf !== null) {
      lauf.abgebrochen = true;
    }
    ergebnisFreigeben();
    let key;
    try {
      const p = passwortBytes();
      // The cipher under an empty password changes nothing: a file "done"
      // with it would be the same bytes under a new name.
      if (p.length === 0) {
        throw new KodierFehler(`Ohne Passwort bliebe „${f.name}“, wie die Datei ist. Geben Sie oben ein Passwort ein.`);
      }
      key = pwdModul.legen(p);
    } catch (e) {
      if (!(e instanceof KodierFehler)) throw e;
      melden(dateimeldung, e.message, true);
      return;
    }
    const dieser = { abgebrochen: false };
    lauf = dieser;
    abbrechen.disabled = false;
    fortschrittSetzen(0, f.size);
    melden(dateimeldung, `„${f.name}“ wird umgewandelt…`);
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
        fortschrittSetzen(0, 0);
        fortschritt.value = 0;
        melden(dateimeldung, `„${f.name}“ konnte nicht gelesen werden: ${e.message}`, true);
      }
      return;
    }
    if (lauf !== dieser) {
      return;
    }
    lauf = null;
    abbrechen.disabled = true;
    if (dieser.abgebrochen) {
      fortschritt.value = 0;
      fortschrittText.textContent = "";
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

  function dateiNehmen(liste) {
    if (liste && liste.length > 0) {
      dateiUmwandeln(liste[0]);
    }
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
    if (lauf !== null) {
      lauf.abgebrochen = true;
    }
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
      umwandeln.disabled = false;
      datei.disabled = false;
      document.body.dataset.bereit = "ja";
    },
    (e) => {
      melden(textmeldung, `WebAssembly konnte nicht geladen werden: ${e.message}`, true);
    },
  );
})();

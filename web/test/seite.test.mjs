// SPDX-License-Identifier: MIT
// The page in a real browser: Debian's chromium, headless, driven by
// playwright-core from npm (no browser of its own). Opens the page from
// file://, finds every control by its visible label, compares text and a
// file of more than 64 MiB with the bytes of the native pwdtest and
// pwdkrypt, cancels a run, searches the password of every case of the
// shared table in the page's Web Worker, proves that no request left the
// page, and keeps a screenshot.
//   PWD_SEITE     build/wasm/web/index.html
//   PWD_WERKZEUG  the node_modules folder that holds playwright-core
//   PWD_CHROMIUM  the browser; PWDTEST, PWDKRYPT the native programs
//   PWD_BILD      where the screenshot goes
//   PWD_FUNDE     tests/daten/funde.json, the cases of the search
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";
import { aendern, faelle, wieTabelle } from "../../js/test/funde.mjs";

const require = createRequire(path.join(process.env.PWD_WERKZEUG, "/"));
const { chromium } = require("playwright-core");

const seite = pathToFileURL(process.env.PWD_SEITE).href;
const seitenOrdner = seite.slice(0, seite.lastIndexOf("/") + 1);
const eigeneDateien = ["index.html", "seite.css", "pwd.js", "seite.js"];
const arbeit = mkdtempSync(path.join(tmpdir(), "pwd-seite-"));

let browser;
let kontext;
let page;
const arbeiter = [];
const anfragen = [];
const abgefangen = [];
const fehler = [];

before(async () => {
  browser = await chromium.launch({
    executablePath: process.env.PWD_CHROMIUM || "/usr/bin/chromium",
    // Chromium's sandbox refuses to start as root; nobody else needs this.
    args: ["--lang=de-DE", ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])],
  });
  kontext = await browser.newContext({
    acceptDownloads: true,
    locale: "de-DE",
    viewport: { width: 900, height: 1300 },
  });
  // Every request of the page and of anything it might start, and any
  // request to a network at all is stopped here as well as counted.
  kontext.on("request", (r) => anfragen.push(r.url()));
  await kontext.route(/^(https?|wss?|ftp):/, (route) => {
    abgefangen.push(route.request().url());
    return route.abort();
  });
  page = await kontext.newPage();
  page.on("pageerror", (e) => fehler.push(e.message));
  page.on("worker", (w) => arbeiter.push(w));
  page.on("console", (m) => {
    if (m.type() === "error") fehler.push(m.text());
  });
  await page.goto(seite);
  await page.waitForSelector("body[data-bereit=ja]", { timeout: 10000 });
});

after(async () => {
  await browser?.close();
  rmSync(arbeit, { recursive: true, force: true });
});

const feld = (name) => page.getByLabel(name, { exact: true });
const knopf = (name) => page.getByRole("button", { name, exact: true });

async function bytecodes() {
  if (!(await page.getByLabel("Bytecodes zeigen").isChecked())) {
    await page.getByLabel("Bytecodes zeigen").check();
  }
  const zeile = await page.locator("#codes").textContent();
  assert.match(zeile, /^ASCII-Codes: [\d ]*$/);
  const zahlen = zeile.slice("ASCII-Codes: ".length).trim();
  return Buffer.from(zahlen === "" ? [] : zahlen.split(" ").map(Number));
}

// Types a text and a password, and changes the text by keyboard alone: the
// button is reached with Tab and pressed with Enter.
async function tippen(text, passwort, kodierung = "latin1") {
  await feld("Kodierung").selectOption(kodierung);
  await feld("Text").fill("");
  await feld("Text").pressSequentially(text);
  await feld("Passwort").fill("");
  await feld("Passwort").pressSequentially(passwort);
  await feld("Passwort").focus();
  for (let i = 0; i < 5 && !(await knopf("Umwandeln").evaluate((k) => k === document.activeElement)); ++i) {
    await page.keyboard.press("Tab");
  }
  assert.ok(await knopf("Umwandeln").evaluate((k) => k === document.activeElement), "Umwandeln per Tab erreicht");
  await page.keyboard.press("Enter");
}

function pwdkrypt(passwort, daten) {
  const datei = path.join(arbeit, "passwort");
  writeFileSync(datei, Buffer.concat([passwort, Buffer.from("\n")]));
  return execFileSync(process.env.PWDKRYPT, ["--passwort-datei", datei, "-q"], {
    input: daten,
    maxBuffer: 1 << 28,
  });
}

test("every control has its visible label, and the warning is shown", async () => {
  for (const name of ["Text", "Passwort", "Kodierung", "Ergebnis", "Datei", "Bekannter Anfang"]) {
    assert.equal(await feld(name).count(), 1, name);
    assert.ok(await page.locator(`label:text-is("${name}")`).isVisible(), `sichtbares Label ${name}`);
  }
  for (const name of ["Umwandeln", "Abbrechen", "Passwort löschen", "Passwort finden", "Anfang entfernen"]) {
    assert.equal(await knopf(name).count(), 1, name);
  }
  assert.equal(await feld("Passwort").getAttribute("type"), "password");
  assert.equal(await feld("Kodierung").inputValue(), "latin1");
  assert.ok(await page.getByText("verbirgt Text nur vor einem flüchtigen Blick").isVisible());
  assert.ok(await page.getByText("Nichts von dem, was Sie eingeben oder ablegen, verlässt ihn").isVisible());
  const csp = await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute("content");
  assert.match(csp, /default-src 'none'/);
});

test("text: the bytes of pwdtest's demonstration", async () => {
  for (const passwort of ["tulpen", "Geheim 42", "x", "ab", "z".repeat(255)]) {
    const aus = execFileSync(process.env.PWDTEST, ["--passwort", passwort], { cwd: arbeit });
    const zeilen = aus.toString("latin1").split("\r\n");
    const chiffrat = zeilen.find((z) => z.startsWith("Chiffrat = '")).slice(12, -1);
    const codes = zeilen.find((z) => z.startsWith("ASCII-Codes: "));
    await tippen("Hallo Welt!", passwort);
    assert.equal(await feld("Ergebnis").inputValue(), chiffrat, passwort);
    assert.equal(await page.locator("#codes").textContent(), codes.trimEnd(), passwort);
    // The same button changes it back.
    await feld("Text").fill(chiffrat);
    await knopf("Umwandeln").click();
    assert.equal(await feld("Ergebnis").inputValue(), "Hallo Welt!", passwort);
  }
});

test("text: the bytes of pwdkrypt, in Latin-1 and in UTF-8", async () => {
  const text = "Grüße aus dem südlichen Tal:\nDie Bäche führen Wasser, 100 % mehr als 1995.";
  const faelle = [
    ["latin1", "Tülpchen", "latin1"],
    ["utf8", "Schlüssel ½", "utf8"],
    ["utf8", "tulpen", "utf8"],
  ];
  for (const [kodierung, passwort, puffer] of faelle) {
    const erwartet = pwdkrypt(Buffer.from(passwort, puffer), Buffer.from(text, puffer));
    await tippen(text, passwort, kodierung);
    assert.equal((await bytecodes()).toString("hex"), erwartet.toString("hex"), `${kodierung} ${passwort}`);
    const angezeigt = await feld("Ergebnis").inputValue();
    assert.equal(Buffer.from(angezeigt, puffer).toString("hex"), erwartet.toString("hex"));
    await feld("Text").fill(angezeigt);
    await knopf("Umwandeln").click();
    assert.equal(await feld("Ergebnis").inputValue(), text);
  }
  // The screenshot for the docs, with the byte codes shown.
  await tippen("Grüße aus dem Tal!", "tulpen");
  await page.getByLabel("Bytecodes zeigen").check();
  await page.screenshot({ path: process.env.PWD_BILD, fullPage: true });
});

test("a character that Latin-1 cannot hold is reported, not changed", async () => {
  await tippen("Preis: 5 €", "tulpen");
  assert.equal(await feld("Ergebnis").inputValue(), "");
  assert.match(await page.locator("#textmeldung").textContent(), /„€“ \(U\+20AC\), das es in Latin-1 nicht gibt/);
  await tippen("Preis: 5 €", "tulpen", "utf8");
  assert.equal(
    (await bytecodes()).toString("hex"),
    pwdkrypt(Buffer.from("tulpen"), Buffer.from("Preis: 5 €")).toString("hex"),
  );
  // A password over 255 bytes is refused.
  await tippen("abc", "p".repeat(256));
  assert.equal(await feld("Ergebnis").inputValue(), "");
  assert.match(await page.locator("#textmeldung").textContent(), /256 Bytes lang; erlaubt sind höchstens 255/);
  await knopf("Passwort löschen").click();
  assert.equal(await feld("Passwort").inputValue(), "");
});

// Puts a file into a hidden file input of the test's own, as the source of
// a drag.
async function bereitlegen(datei, id = "testeingabe", p = page) {
  await p.evaluate((id) => {
    if (!document.getElementById(id)) {
      const e = document.createElement("input");
      e.type = "file";
      e.id = id;
      e.hidden = true;
      document.body.append(e);
    }
  }, id);
  await p.setInputFiles(`#${id}`, datei);
}

// Drops a file on the drop zone as a user's drag would: the File comes from
// a file input of the test's own, the DataTransfer holds it.
async function ablegen(datei, danach = "", p = page) {
  await bereitlegen(datei, "testeingabe", p);
  await p.evaluate((danach) => {
    const dt = new DataTransfer();
    dt.items.add(document.getElementById("testeingabe").files[0]);
    const ziel = document.getElementById("ablage");
    ziel.dispatchEvent(new DragEvent("dragover", { dataTransfer: dt, bubbles: true, cancelable: true }));
    ziel.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
    if (danach) document.getElementById(danach).click();
  }, danach);
}

async function laden(name) {
  const link = page.getByRole("link", { name: "Herunterladen", exact: true });
  await link.waitFor({ state: "visible", timeout: 60000 });
  const [download] = await Promise.all([page.waitForEvent("download"), link.click()]);
  assert.equal(download.suggestedFilename(), name);
  const ziel = path.join(arbeit, "geladen-" + name);
  await download.saveAs(ziel);
  return ziel;
}

const sha = (b) => createHash("sha256").update(b).digest("hex");

test("a file of more than 64 MiB dropped gives pwdkrypt's bytes", async (t) => {
  const passwort = "Tülpchen und Narzissen";
  await feld("Kodierung").selectOption("latin1");
  await feld("Passwort").fill(passwort);
  const daten = randomBytes((64 << 20) + 4099);
  const datei = path.join(arbeit, "gross.bin");
  writeFileSync(datei, daten);
  const erwartet = pwdkrypt(Buffer.from(passwort, "latin1"), daten);
  await ablegen(datei);
  const geladen = await laden("gross.bin.pwd");
  assert.equal(sha(readFileSync(geladen)), sha(erwartet));
  assert.equal(await page.locator("#fortschritt").evaluate((p) => p.value), 1);
  const sekunden = Number(await page.locator("#herunterladen").getAttribute("data-sekunden"));
  t.diagnostic(`64 MiB in der Seite: ${sekunden.toFixed(3)} s`);
  assert.ok(sekunden < 10, `${sekunden} s`);
});

test("a file chosen in the picker, and its name for the download", async () => {
  await feld("Passwort").fill("tulpen");
  const datei = path.join(arbeit, "brief.txt");
  writeFileSync(datei, "Hallo Welt!\n");
  await feld("Datei").setInputFiles(datei);
  const geladen = readFileSync(await laden("brief.txt.pwd"));
  assert.equal(geladen.toString("hex"), pwdkrypt(Buffer.from("tulpen"), Buffer.from("Hallo Welt!\n")).toString("hex"));
  const zurueck = path.join(arbeit, "brief.pwd");
  writeFileSync(zurueck, geladen);
  await feld("Datei").setInputFiles(zurueck);
  assert.equal(readFileSync(await laden("brief")).toString(), "Hallo Welt!\n");
});

test("a file under an empty password is refused, and nothing is offered", async () => {
  const datei = path.join(arbeit, "notiz.txt");
  writeFileSync(datei, "Hallo Welt!\n");
  // A download from a run before is withdrawn as well.
  await feld("Passwort").fill("tulpen");
  await feld("Datei").setInputFiles(datei);
  await laden("notiz.txt.pwd");
  await feld("Passwort").fill("");
  for (const nehmen of [() => feld("Datei").setInputFiles(datei), () => ablegen(datei)]) {
    await page.evaluate(() => {
      document.getElementById("dateimeldung").textContent = "";
    });
    await nehmen();
    const meldung = page.locator("#dateimeldung");
    await page.waitForFunction(() => document.getElementById("dateimeldung").textContent.startsWith("Ohne Passwort"));
    assert.equal(
      await meldung.textContent(),
      "Ohne Passwort bliebe „notiz.txt“, wie die Datei ist. Geben Sie oben ein Passwort ein, oder suchen Sie ein verlorenes mit „Passwort finden“.",
    );
    assert.ok(await meldung.evaluate((m) => m.classList.contains("fehler")));
    assert.ok(await page.locator("#herunterladen").isHidden());
    assert.ok(await knopf("Abbrechen").isDisabled());
  }
});

test("Abbrechen stops a run, and nothing is offered", async () => {
  await feld("Passwort").fill("tulpen");
  // Abbrechen pressed as soon as the first pieces are done, and once at
  // the start, before any piece.
  for (const wann of ["mitten", "sofort"]) {
    await page.evaluate((wann) => {
      const p = document.getElementById("fortschritt");
      const knopf = document.getElementById("abbrechen");
      const warten = () => {
        if (p.value > 0 && p.value < 1) knopf.click();
        else setTimeout(warten, 0);
      };
      if (wann === "mitten") setTimeout(warten, 0);
    }, wann);
    await ablegen(path.join(arbeit, "gross.bin"), wann === "sofort" ? "abbrechen" : "");
    const meldung = page.getByText(/^Abgebrochen nach .* von 64 MiB\. Es wurde nichts gespeichert\.$/);
    await meldung.waitFor({ timeout: 30000 });
    const mib = Number((await meldung.textContent()).match(/nach ([\d,]+) MiB/)[1].replace(",", "."));
    if (wann === "sofort") {
      assert.equal(mib, 0);
    } else {
      assert.ok(mib > 0 && mib < 64, `abgebrochen nach ${mib} MiB`);
    }
    assert.ok(await page.locator("#herunterladen").isHidden());
    assert.ok(await knopf("Abbrechen").isDisabled());
    assert.equal(await page.locator("#fortschritt").evaluate((p) => p.value), 0);
  }
  // The next run goes through as before.
  const datei = path.join(arbeit, "klein.bin");
  writeFileSync(datei, Buffer.from([0, 1, 2, 250, 251, 252]));
  await feld("Datei").setInputFiles(datei);
  const geladen = readFileSync(await laden("klein.bin.pwd"));
  assert.equal(geladen.toString("hex"), pwdkrypt(Buffer.from("tulpen"), readFileSync(datei)).toString("hex"));
});

test("a second file refused while a first runs says why, and stays said", async () => {
  await feld("Passwort").fill("tulpen");
  const zweite = path.join(arbeit, "zweite.txt");
  writeFileSync(zweite, "Hallo Welt!\n");
  await bereitlegen(zweite, "zweiteingabe");
  await ablegen(path.join(arbeit, "gross.bin"));
  // In the middle of the first, the password cleared and a second file
  // dropped, in one step, so that the first is surely still running.
  await page.evaluate(
    () =>
      new Promise((fertig) => {
        const p = document.getElementById("fortschritt");
        const warten = () => {
          if (!(p.value > 0 && p.value < 1)) {
            setTimeout(warten, 0);
            return;
          }
          document.getElementById("passwort").value = "";
          const dt = new DataTransfer();
          dt.items.add(document.getElementById("zweiteingabe").files[0]);
          document.getElementById("ablage").dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
          fertig();
        };
        warten();
      }),
  );
  const meldung = page.locator("#dateimeldung");
  const erwartet =
    "Ohne Passwort bliebe „zweite.txt“, wie die Datei ist. Geben Sie oben ein Passwort ein, oder suchen Sie ein verlorenes mit „Passwort finden“. Die Umwandlung von „gross.bin“ wurde abgebrochen.";
  assert.equal(await meldung.textContent(), erwartet);
  // Long after the first run has noticed that it was stopped.
  await page.waitForTimeout(1500);
  assert.equal(await meldung.textContent(), erwartet);
  assert.ok(await page.locator("#herunterladen").isHidden());
  assert.ok(await knopf("Abbrechen").isDisabled());
  assert.equal(await page.locator("#fortschritt").evaluate((p) => p.value), 0);
});

// The names of the downloads: what the page says it saves is what the
// browser saves.
test("the name said is the name saved", async () => {
  await feld("Passwort").fill("tulpen");
  const namen = [
    ["brief.txt", "brief.txt.pwd"],
    ["brief.PWD", "brief"],
    [".pwd", "pwd.pwd"],
    ["..pwd", "pwd.pwd"],
    [".bashrc", "bashrc.pwd"],
    [".bashrc.pwd", "bashrc"],
    ["a:b?.txt", "a_b_.txt.pwd"],
    ["~tmp.pwd", "tmp"],
    ["Grüße an alle.txt", "Grüße an alle.txt.pwd"],
  ];
  for (const [name, gespeichert] of namen) {
    await feld("Datei").setInputFiles({ name, mimeType: "application/octet-stream", buffer: Buffer.from("Hallo Welt!\n") });
    await page.getByRole("link", { name: "Herunterladen", exact: true }).waitFor({ state: "visible" });
    const gesagt = (await page.locator("#dateimeldung").textContent()).match(/speichert sie als „(.*)“\.$/)[1];
    assert.equal(gesagt, gespeichert, name);
    const geladen = readFileSync(await laden(gespeichert));
    assert.equal(geladen.toString("hex"), pwdkrypt(Buffer.from("tulpen"), Buffer.from("Hallo Welt!\n")).toString("hex"));
  }
});

// A page whose WebAssembly is missing, or not yet there when a file is
// dropped: the file section says why, and nothing throws.
test("without WebAssembly, and before it is ready, the file section says why", async (t) => {
  const k = await browser.newContext();
  t.after(() => k.close());
  const probleme = [];
  const datei = path.join(arbeit, "frueh.txt");
  writeFileSync(datei, "Hallo Welt!\n");

  const ohne = await k.newPage();
  ohne.on("pageerror", (e) => probleme.push(e.message));
  await ohne.addInitScript(() => {
    delete globalThis.WebAssembly;
  });
  await ohne.goto(seite);
  const grund = /^Dieser Browser führt kein WebAssembly aus \(oder es ist abgeschaltet\)/;
  await ohne.waitForFunction(() => document.getElementById("dateimeldung").textContent !== "");
  assert.match(await ohne.locator("#dateimeldung").textContent(), grund);
  assert.match(await ohne.locator("#textmeldung").textContent(), grund);
  assert.equal(await ohne.locator("#ablage").getAttribute("aria-disabled"), "true");
  await ohne.evaluate(() => {
    document.getElementById("dateimeldung").textContent = "";
  });
  await ablegen(datei, "", ohne);
  assert.match(await ohne.locator("#dateimeldung").textContent(), grund);
  assert.ok(await ohne.locator("#dateimeldung").evaluate((m) => m.classList.contains("fehler")));

  // Held back until the test lets it go on.
  const spaet = await k.newPage();
  spaet.on("pageerror", (e) => probleme.push(e.message));
  await spaet.addInitScript(() => {
    const echt = WebAssembly.instantiate.bind(WebAssembly);
    let los;
    const frei = new Promise((r) => {
      los = r;
    });
    globalThis.wasmFreigeben = los;
    WebAssembly.instantiate = async (...a) => {
      await frei;
      return echt(...a);
    };
  });
  await spaet.goto(seite);
  await spaet.getByLabel("Passwort", { exact: true }).fill("tulpen");
  await ablegen(datei, "", spaet);
  assert.equal(
    await spaet.locator("#dateimeldung").textContent(),
    "„frueh.txt“ wurde nicht genommen: Die Seite lädt noch ihr WebAssembly. Wählen Sie die Datei gleich noch einmal.",
  );
  await spaet.evaluate(() => globalThis.wasmFreigeben());
  await spaet.waitForSelector("body[data-bereit=ja]");
  await ablegen(datei, "", spaet);
  await spaet.getByRole("link", { name: "Herunterladen", exact: true }).waitFor({ state: "visible" });
  assert.deepEqual(probleme, []);
});

// The bytes of a case as files in the work folder: the data, and the known
// start if there is one.
function fallDateien(f, i) {
  const daten = path.join(arbeit, `fall${i}.pwd`);
  writeFileSync(daten, f.daten);
  let bekannt = null;
  if (f.bekannt.length > 0) {
    bekannt = path.join(arbeit, `fall${i}.anfang`);
    writeFileSync(bekannt, f.bekannt);
  }
  return { daten, bekannt };
}

// Searches the file chosen last, with the known start given or removed,
// and waits for the answer.
async function suchen(bekannt) {
  if (bekannt === null) {
    if (!(await knopf("Anfang entfernen").isDisabled())) await knopf("Anfang entfernen").click();
    assert.equal(await feld("Bekannter Anfang").evaluate((e) => e.files.length), 0);
  } else {
    await feld("Bekannter Anfang").setInputFiles(bekannt);
  }
  await page.evaluate(() => {
    document.getElementById("dateimeldung").textContent = "";
  });
  await knopf("Passwort finden").click();
  await page.waitForFunction(() => /gefunden|gescheitert/.test(document.getElementById("dateimeldung").textContent));
  return page.locator("#dateimeldung").textContent();
}

// What the page says of a find, as the table writes it.
function gelesen(meldung) {
  if (/: kein Passwort gefunden\.$/.test(meldung)) return null;
  const t = meldung.match(/^Passwort gefunden: „([a-d]+)“, (\d+) Bytes?, sicher zu (\d+) %, (?:Sprache (\S+)|aus dem bekannten Anfang)\. /);
  assert.ok(t, meldung);
  return { passwort: t[1], laenge: Number(t[2]), sicherheit: Number(t[3]), sprache: t[4] ?? "" };
}

test("Passwort finden: every case of the shared table, in the page's worker and its module", async () => {
  const alle = faelle();
  // Every case through the page's own module, line mode too.
  const imModul = await page.evaluate(
    (liste) =>
      liste.map(({ daten, bekannt, zeilen }) =>
        pwdModul.finden(Uint8Array.from(daten), { bekannt: Uint8Array.from(bekannt), zeilen }),
      ).map((f) => f && { ...f, passwort: Array.from(f.passwort) }),
    alle.map((f) => ({ daten: Array.from(f.daten), bekannt: Array.from(f.bekannt), zeilen: f.fall.zeilen })),
  );
  alle.forEach((f, i) => {
    const fund = imModul[i] && { ...imModul[i], passwort: Uint8Array.from(imModul[i].passwort) };
    assert.deepEqual(wieTabelle(fund), f.fall.erwartet, f.name);
  });
  // The page searches a file as pwdkrypt does, without line mode: every
  // such case chosen in turn in the picker and dropped, under an empty
  // password, which the page refuses to change the file with.
  const worker = arbeiter.length;
  let i = 0;
  for (const f of alle.filter((x) => !x.fall.zeilen)) {
    const dateien = fallDateien(f, i);
    await feld("Passwort").fill("");
    if (i % 2 === 0) await feld("Datei").setInputFiles(dateien.daten);
    else await ablegen(dateien.daten);
    await page.waitForFunction(() => document.getElementById("dateimeldung").textContent.startsWith("Ohne Passwort"));
    const meldung = await suchen(dateien.bekannt);
    assert.deepEqual(gelesen(meldung), f.fall.erwartet, `${f.name}: ${meldung}`);
    const erwartet = f.fall.erwartet;
    assert.equal(await feld("Passwort").inputValue(), erwartet === null ? "" : erwartet.passwort, f.name);
    assert.ok(await knopf("Abbrechen").isDisabled());
    if (erwartet !== null) {
      assert.ok(meldung.endsWith(`Es steht jetzt im Feld „Passwort“: Wählen Sie „fall${i}.pwd“ noch einmal, um die Datei damit umzuwandeln.`));
      // The file chosen again is changed with the password found.
      await feld("Datei").setInputFiles(dateien.daten);
      const geladen = readFileSync(await laden(`fall${i}`));
      assert.equal(sha(geladen), sha(aendern(Buffer.from(erwartet.passwort), f.daten)), f.name);
    } else {
      assert.ok(await page.locator("#dateimeldung").evaluate((m) => m.classList.contains("fehler")));
    }
    ++i;
  }
  // Each search ran in a worker of its own, from a blob: URL, ended after.
  assert.equal(arbeiter.length - worker, i);
  assert.ok(arbeiter.slice(worker).every((w) => w.url().startsWith("blob:")));
});

test("the password of 1 MiB of prose found in seconds, and the file opened with it", async (t) => {
  const prosa = faelle().find((f) => f.fall.text === "prosa_de.txt" && f.fall.kodierung === "latin-1" && !f.fall.laenge).klar;
  const klar = Buffer.alloc(1 << 20).map((_, i) => prosa[i % prosa.length]);
  const passwort = Buffer.from("Tulpen im Garten, 1995!");
  const datei = path.join(arbeit, "megabyte.txt.pwd");
  writeFileSync(datei, pwdkrypt(passwort, klar));
  await feld("Passwort").fill("");
  await ablegen(datei);
  await page.waitForFunction(() => document.getElementById("dateimeldung").textContent.startsWith("Ohne Passwort"));
  const meldung = await suchen(null);
  const sekunden = Number(await page.locator("#dateimeldung").getAttribute("data-sekunden"));
  t.diagnostic(`1 MiB in der Seite gesucht: ${sekunden.toFixed(3)} s`);
  assert.ok(sekunden < 5, `${sekunden} s`);
  assert.match(meldung, /^Passwort gefunden: „[a-d]{23}“, 23 Bytes, sicher zu \d+ %, Sprache de-latin1\. /);
  assert.equal(await page.locator("#fortschritt").evaluate((p) => p.value), 1);
  await feld("Datei").setInputFiles(datei);
  assert.equal(sha(readFileSync(await laden("megabyte.txt"))), sha(klar));
});

test("Abbrechen stops a search at once, and so does a new file", async () => {
  const f = faelle().find((x) => x.fall.erwartet !== null && !x.fall.zeilen && x.bekannt.length === 0);
  const { daten } = fallDateien(f, "abbruch");
  await feld("Passwort").fill("");
  await feld("Datei").setInputFiles(daten);
  await page.waitForFunction(() => document.getElementById("dateimeldung").textContent.startsWith("Ohne Passwort"));
  // Pressed in the same step as the search starts: its worker cannot have
  // answered yet.
  await page.evaluate(() => {
    document.getElementById("finden").click();
    document.getElementById("abbrechen").click();
  });
  const meldung = page.locator("#dateimeldung");
  assert.equal(await meldung.textContent(), "Die Suche in „fallabbruch.pwd“ wurde abgebrochen. Das Passwort blieb, wie es war.");
  await page.waitForTimeout(1000);
  assert.equal(await feld("Passwort").inputValue(), "");
  assert.equal(await meldung.textContent(), "Die Suche in „fallabbruch.pwd“ wurde abgebrochen. Das Passwort blieb, wie es war.");
  assert.ok(await knopf("Abbrechen").isDisabled());
  assert.equal(await page.locator("#fortschritt").evaluate((p) => p.value), 0);
  // A file dropped while a search runs stops it, and says so.
  await bereitlegen(daten, "zweiteingabe");
  await page.evaluate(() => {
    document.getElementById("finden").click();
    const dt = new DataTransfer();
    dt.items.add(document.getElementById("zweiteingabe").files[0]);
    document.getElementById("ablage").dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
  });
  assert.match(await meldung.textContent(), /^Ohne Passwort bliebe „fallabbruch\.pwd“.* Die Suche in „fallabbruch\.pwd“ wurde abgebrochen\.$/);
  await page.waitForTimeout(1000);
  assert.equal(await feld("Passwort").inputValue(), "");
  // The next search goes through.
  assert.deepEqual(gelesen(await suchen(null)), f.fall.erwartet);
});

test("readable on a phone", async () => {
  const handy = await browser.newContext({ viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true });
  handy.on("request", (r) => anfragen.push(r.url()));
  const p = await handy.newPage();
  await p.goto(seite);
  await p.waitForSelector("body[data-bereit=ja]");
  const breite = await p.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
  assert.ok(breite[0] <= breite[1], `kein seitliches Scrollen: ${breite}`);
  const schrift = await p.evaluate(() => parseFloat(getComputedStyle(document.body).fontSize));
  assert.ok(schrift >= 16, `Schrift ${schrift}px`);
  await handy.close();
});

// The same folder from a static web server on the loopback address, and
// the package's ES module imported by a page of that server.
test("from a static web server too, and the ES module in the browser", async (t) => {
  const bau = path.dirname(path.dirname(process.env.PWD_SEITE));
  const arten = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };
  const server = createServer((anfrage, antwort) => {
    const pfad = path.normalize(decodeURIComponent(new URL(anfrage.url, "http://x").pathname));
    const datei = path.join(bau, pfad);
    if (!datei.startsWith(bau + path.sep) || !/^\/(web|js)\/[\w.]+$/.test(pfad)) {
      antwort.writeHead(404).end();
      return;
    }
    try {
      const inhalt = readFileSync(datei);
      antwort.writeHead(200, { "content-type": arten[path.extname(datei)] ?? "application/octet-stream" });
      antwort.end(inhalt);
    } catch {
      antwort.writeHead(404).end();
    }
  });
  await new Promise((fertig) => server.listen(0, "127.0.0.1", fertig));
  t.after(() => server.close());
  const adresse = `http://127.0.0.1:${server.address().port}`;
  const k = await browser.newContext();
  t.after(() => k.close());
  const p = await k.newPage();
  const probleme = [];
  p.on("pageerror", (e) => probleme.push(e.message));
  await p.goto(`${adresse}/web/index.html`);
  await p.waitForSelector("body[data-bereit=ja]");
  await p.getByLabel("Text", { exact: true }).fill("Hallo Welt!");
  await p.getByLabel("Passwort", { exact: true }).fill("tulpen");
  await p.getByRole("button", { name: "Umwandeln" }).click();
  assert.equal(await p.getByLabel("Ergebnis", { exact: true }).inputValue(), "Fdibj3Y`iz$");
  // The search's worker from a blob: URL there as well.
  const fall = faelle().find((x) => x.fall.erwartet !== null && !x.fall.zeilen && x.bekannt.length === 0);
  await p.getByLabel("Passwort", { exact: true }).fill("");
  await p.getByLabel("Datei", { exact: true }).setInputFiles({ name: "daten.pwd", mimeType: "application/octet-stream", buffer: Buffer.from(fall.daten) });
  await p.getByRole("button", { name: "Passwort finden", exact: true }).click();
  await p.waitForFunction(() => document.getElementById("dateimeldung").textContent.startsWith("Passwort gefunden"));
  assert.equal(await p.getByLabel("Passwort", { exact: true }).inputValue(), fall.fall.erwartet.passwort);
  const modul = await p.evaluate(async (url) => {
    const m = await import(url);
    await m.bereit();
    const key = m.legen("tulpen");
    return [
      Array.from(m.pwd("tulpen", "Hallo Welt!")),
      Array.from(key.anwenden("Welt!", 6n)),
      await Promise.resolve().then(() => m.pwdBytes("x".repeat(256), "a")).catch((e) => e.name),
    ];
  }, `${adresse}/js/pwd.js`);
  assert.deepEqual(modul[0], [...Buffer.from("Fdibj3Y`iz$")]);
  assert.deepEqual(modul[1], [...Buffer.from("Y`iz$")]);
  assert.equal(modul[2], "RangeError");
  assert.deepEqual(probleme, []);
});

test("no request left the page, and the policy blocks any", async () => {
  assert.deepEqual(fehler, [], "keine Fehler der Seite");
  const fremd = anfragen.filter((u) => !(u.startsWith(seitenOrdner) || u.startsWith("blob:")));
  assert.deepEqual(fremd, []);
  assert.deepEqual(abgefangen, []);
  const eigen = new Set(anfragen.filter((u) => u.startsWith(seitenOrdner)).map((u) => u.slice(seitenOrdner.length)));
  assert.deepEqual([...eigen].sort(), [...eigeneDateien].sort());
  // An attempt to load from outside is stopped by the page's own policy
  // before it reaches the network.
  const verletzt = await page.evaluate(
    () =>
      new Promise((fertig) => {
        document.addEventListener("securitypolicyviolation", (e) => fertig(e.violatedDirective), { once: true });
        const bild = new Image();
        bild.src = "http://127.0.0.1:9/bild.png";
        setTimeout(() => fertig(null), 3000);
      }),
  );
  assert.equal(verletzt, "img-src");
  assert.deepEqual(abgefangen, [], "nichts erreichte das Netz");
});

// SPDX-License-Identifier: MIT
// The packed tarball (PWD_TARBALL) installed into an empty folder and used
// from Node, as a user would, with nothing else installed beside it.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";

const npm = process.env.PWD_NPM ?? "npm";

test("the tarball installs and works as a package", (t) => {
  // The name of our own on npm, in the tarball's name as npm pack gives it.
  assert.equal(path.basename(process.env.PWD_TARBALL), "pwdchiffre-1.0.0.tgz");
  const ordner = mkdtempSync(path.join(tmpdir(), "pwd-paket-"));
  t.after(() => rmSync(ordner, { recursive: true, force: true }));
  writeFileSync(
    path.join(ordner, "package.json"),
    JSON.stringify({ name: "nutzer", version: "0.0.0", private: true, type: "module" }),
  );
  execFileSync(
    npm,
    ["install", "--offline", "--no-audit", "--no-fund", "--loglevel=error", process.env.PWD_TARBALL],
    { cwd: ordner, stdio: ["ignore", "inherit", "inherit"] },
  );
  const paket = path.join(ordner, "node_modules", "pwdchiffre");
  const daten = JSON.parse(readFileSync(path.join(paket, "package.json"), "utf8"));
  assert.equal(daten.name, "pwdchiffre");
  assert.equal(daten.version, "1.0.0");
  assert.equal(daten.license, "MIT");
  assert.equal(daten.type, "module");
  assert.deepEqual(daten.exports, { ".": { types: "./pwd.d.ts", default: "./pwd.js" } });
  assert.equal(daten.types, "./pwd.d.ts");
  assert.equal(daten.engines.node, ">=18");
  assert.equal(daten.dependencies, undefined);
  assert.deepEqual(readdirSync(paket).sort(), [
    "LICENSE",
    "README.md",
    "package.json",
    "pwd.d.ts",
    "pwd.js",
    "pwd_wasm.js",
  ]);
  // Nothing else came along with it.
  assert.deepEqual(readdirSync(path.join(ordner, "node_modules")).filter((n) => !n.startsWith(".")), ["pwdchiffre"]);
  const typen = readFileSync(path.join(paket, "pwd.d.ts"), "utf8");
  for (const name of ["bereit", "pwd", "pwdBytes", "legen", "anwenden", "finden"]) {
    assert.match(typen, new RegExp(`\\b${name}\\(`), name);
  }

  writeFileSync(
    path.join(ordner, "nutzer.mjs"),
    [
      'import { bereit, pwd, pwdBytes, legen } from "pwdchiffre";',
      "await bereit();",
      'const c = pwd("tulpen", "Hallo Welt!");',
      'const key = legen("tulpen");',
      'const teile = [key.anwenden("Hallo ", 0), key.anwenden("Welt!", 6n)];',
      "console.log(Buffer.from(c).toString());",
      "console.log(Buffer.concat(teile).toString());",
      'console.log(new TextDecoder().decode(pwdBytes("tulpen", c)));',
      'try { legen("x".repeat(256)); } catch (e) { console.log(e.name + ": " + e.message); }',
    ].join("\n"),
  );
  const aus = execFileSync(process.execPath, ["nutzer.mjs"], { cwd: ordner }).toString();
  assert.equal(
    aus,
    "Fdibj3Y`iz$\nFdibj3Y`iz$\nHallo Welt!\n" +
      "RangeError: pwd: das Passwort ist 256 Bytes lang, erlaubt sind höchstens 255\n",
  );
});

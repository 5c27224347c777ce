// SPDX-License-Identifier: MIT
// Runs a WASI program (one of the library's test programs built for
// WebAssembly) under Node's WASI, with the folder DATEN visible to it as
// /daten, and ends with its exit status.
//   node lauf.mjs PROGRAMM.wasm DATEN [ARGUMENT]...
import { readFileSync } from "node:fs";
import { basename } from "node:path";
import { WASI } from "node:wasi";

const [programm, daten, ...argumente] = process.argv.slice(2);
const wasi = new WASI({
  version: "preview1",
  args: [basename(programm, ".wasm"), ...argumente],
  env: Object.fromEntries(
    Object.entries(process.env).filter(([name]) => name.startsWith("PWD_")),
  ),
  preopens: { "/daten": daten },
  returnOnExit: true,
});
const modul = await WebAssembly.compile(readFileSync(programm));
const instanz = await WebAssembly.instantiate(modul, { wasi_snapshot_preview1: wasi.wasiImport });
process.exit(wasi.start(instanz));

// SPDX-License-Identifier: MIT
// pwdchiffre._bindung: the cipher and the search for a lost password for
// Python, on the C interface of the library (pwd_c.h): the library built
// beside it and linked in statically, or the one installed on the system
// (setup.py). Written against CPython's stable ABI of 3.11 (Py_LIMITED_API
// 0x030B0000, set by setup.py), so one built module serves 3.11 and every
// later CPython. Every data argument is read through the buffer protocol in
// place; a result is written straight into the bytes object that is
// returned. Every argument is checked before anything is written, so a
// refused call changes nothing.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <structmember.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pwd_c.h"

namespace {

// From this size on the library works with the GIL released, so that
// threads run at once: at some 10 GB/s, 64 KiB take a few microseconds,
// well above the cost of giving up the GIL and taking it back.
constexpr Py_ssize_t ohne_gil_ab = Py_ssize_t{64} * 1024;

constexpr Py_ssize_t passwort_max = PWD_PASSWORT_MAX;

// An owned reference, released at the end of scope unless given away.
struct ref {
  explicit ref(PyObject* o) : p(o) {}
  ref(const ref&) = delete;
  ref& operator=(const ref&) = delete;
  ~ref() { Py_XDECREF(p); }
  PyObject* weg() {
    PyObject* o = p;
    p = nullptr;
    return o;
  }
  PyObject* p;
};

// The bytes of one argument, read in place: an exact bytes object directly,
// anything else through its buffer, which is released at the end of scope.
struct puffer {
  puffer() = default;
  puffer(const puffer&) = delete;
  puffer& operator=(const puffer&) = delete;
  ~puffer() {
    if (gehalten) {
      PyBuffer_Release(&sicht);
    }
  }
  const char* daten = nullptr;
  Py_ssize_t laenge = 0;
  Py_buffer sicht{};
  bool gehalten = false;
};

// The name of an argument in a message: a parameter, or one value of a
// sequence by its index. Formatted only when a message is made.
struct name {
  const char* text;
  Py_ssize_t index = -1;
};

PyObject* benennen(name n) {
  return n.index < 0 ? PyUnicode_FromString(n.text)
                     : PyUnicode_FromFormat("%s[%zd]", n.text, n.index);
}

// Raises `art` with the argument's name before the message, which may hold
// one %U: the name of the object's type.
void fehler(PyObject* art, name n, const char* text, PyObject* o = nullptr) {
  PyObject* wer = benennen(n);
  PyObject* typ = o == nullptr ? nullptr : PyType_GetName(Py_TYPE(o));
  if (wer != nullptr && (o == nullptr || typ != nullptr)) {
    PyObject* meldung = o == nullptr ? PyUnicode_FromFormat(text, wer)
                                     : PyUnicode_FromFormat(text, wer, typ);
    if (meldung != nullptr) {
      PyErr_SetObject(art, meldung);
      Py_DECREF(meldung);
    }
  }
  Py_XDECREF(wer);
  Py_XDECREF(typ);
}

// Takes the buffer of `o`, writable or not; false with the exception set.
// A str has no bytes until the caller chooses an encoding, and a buffer
// that is not one contiguous run of bytes in C order is refused.
bool holen(PyObject* o, name n, puffer& p, bool schreiben) {
  if (!schreiben && PyBytes_CheckExact(o)) {
    char* d = nullptr;
    if (PyBytes_AsStringAndSize(o, &d, &p.laenge) != 0) {
      return false;
    }
    p.daten = d;
    return true;
  }
  if (PyUnicode_Check(o)) {
    fehler(PyExc_TypeError, n,
           "%U: ein str hat keine Bytes; erst kodieren, etwa mit str.encode()");
    return false;
  }
  if (PyObject_GetBuffer(o, &p.sicht,
                         schreiben ? PyBUF_RECORDS : PyBUF_RECORDS_RO) != 0) {
    // Refused: a buffer that is only read-only where a writable one is
    // asked for has its own message; anything else is the wrong kind.
    PyErr_Clear();
    Py_buffer nur_lesen;
    if (schreiben && PyObject_GetBuffer(o, &nur_lesen, PyBUF_RECORDS_RO) == 0) {
      PyBuffer_Release(&nur_lesen);
      fehler(PyExc_ValueError, n, "%U: der Puffer ist nur lesbar");
    } else {
      PyErr_Clear();
      fehler(PyExc_TypeError, n,
             "%U: ein Objekt mit Pufferprotokoll erwartet, nicht %U", o);
    }
    return false;
  }
  p.gehalten = true;
  if (PyBuffer_IsContiguous(&p.sicht, 'C') == 0) {
    fehler(PyExc_ValueError, n,
           "%U: der Puffer liegt nicht zusammenhaengend in C-Reihenfolge "
           "(etwa ein Ausschnitt mit Schritt); erst kopieren, etwa mit "
           "bytes()");
    return false;
  }
  p.daten = static_cast<const char*>(p.sicht.buf);
  p.laenge = p.sicht.len;
  return true;
}

// The password of a call, at most 255 bytes, given as the argument `wer`;
// the C-string form ends it at its first zero byte.
bool passwort_holen(PyObject* o, const char* wer, puffer& p,
                    bool zeichenkette) {
  if (!holen(o, {wer}, p, false)) {
    return false;
  }
  if (zeichenkette) {
    const void* null = std::memchr(p.daten, 0, static_cast<size_t>(p.laenge));
    if (null != nullptr) {
      p.laenge = static_cast<const char*>(null) - p.daten;
    }
  }
  if (p.laenge > passwort_max) {
    PyErr_Format(PyExc_ValueError, "%s: %zd Bytes, hoechstens 255 sind erlaubt",
                 wer, p.laenge);
    return false;
  }
  return true;
}

// A stream position: an integer from 0 to 2^64 - 1.
bool position_holen(PyObject* o, std::uint64_t& position) {
  if (o == nullptr) {
    position = 0;
    return true;
  }
  if (!PyLong_Check(o)) {
    // Any integer that Python indexes with, such as numpy's.
    if (PyIndex_Check(o) == 0) {
      fehler(PyExc_TypeError, {"position"}, "%U: int erwartet, nicht %U", o);
      return false;
    }
    const ref zahl(PyNumber_Index(o));
    return zahl.p != nullptr && position_holen(zahl.p, position);
  }
  int ueber = 0;
  const long long klein = PyLong_AsLongLongAndOverflow(o, &ueber);
  if (ueber == 0 && klein >= 0) {
    position = static_cast<std::uint64_t>(klein);
    return true;
  }
  if (ueber > 0) {
    const unsigned long long gross = PyLong_AsUnsignedLongLong(o);
    if (PyErr_Occurred() == nullptr) {
      position = gross;
      return true;
    }
    PyErr_Clear();
  } else if (PyErr_Occurred() != nullptr) {
    return false;
  }
  PyErr_SetString(PyExc_ValueError,
                  "position: muss zwischen 0 und 2**64 - 1 liegen");
  return false;
}

// Whether `laenge` bytes from `position` on stay within the stream, whose
// last byte is 2^64 - 1.
bool im_strom(std::uint64_t position, Py_ssize_t laenge) {
  if (laenge == 0 ||
      static_cast<std::uint64_t>(laenge) - 1 <= UINT64_MAX - position) {
    return true;
  }
  PyErr_SetString(PyExc_ValueError,
                  "position: das Stueck reicht ueber das letzte Byte des "
                  "Stroms, 2**64 - 1, hinaus");
  return false;
}

// One call into the library, on `laenge` bytes, with the GIL released on
// large data; `aufruf` makes it and gives the library's answer. Every check
// has been made before, so only overlapping buffers are left for the
// library to refuse.
template <typename aufruf_art>
bool rufen(Py_ssize_t laenge, const aufruf_art& aufruf) {
  int gilt = 0;
  if (laenge >= ohne_gil_ab) {
    PyThreadState* faden = PyEval_SaveThread();
    gilt = aufruf();
    PyEval_RestoreThread(faden);
  } else {
    gilt = aufruf();
  }
  if (gilt != 0) {
    PyErr_SetString(PyExc_ValueError,
                    "out: ueberlappt daten, ohne derselbe Puffer zu sein");
    return false;
  }
  return true;
}

bool wandeln(const pwd_schluessel& key, std::uint64_t position, const char* ein,
             Py_ssize_t laenge, char* aus) {
  return rufen(laenge, [&] {
    return pwd_anwenden(&key, position, ein, static_cast<size_t>(laenge), aus);
  });
}

// The same with a password, which pwd_bytes lays only as far as the data
// needs.
bool wandeln(const puffer& passwort, std::uint64_t position, const char* ein,
             Py_ssize_t laenge, char* aus) {
  return rufen(laenge, [&] {
    return pwd_bytes(passwort.daten, static_cast<size_t>(passwort.laenge),
                     position, ein, static_cast<size_t>(laenge), aus);
  });
}

// The arguments of a call by vectorcall: `namen` lists every parameter in
// order, the first `stellen` of them may come by position, the first
// `pflicht` must come. Fills `werte` (null for one not given).
bool argumente(const char* funktion, PyObject* const* args, Py_ssize_t nargs,
               PyObject* kwnames, const char* const* namen, int anzahl,
               int stellen, int pflicht, PyObject** werte) {
  if (nargs > stellen) {
    PyErr_Format(PyExc_TypeError,
                 "%s() nimmt hoechstens %d %s nach Stelle, nicht %zd", funktion,
                 stellen, stellen == 1 ? "Argument" : "Argumente", nargs);
    return false;
  }
  for (int i = 0; i < anzahl; ++i) {
    werte[i] = i < nargs ? args[i] : nullptr;
  }
  const Py_ssize_t nkw = kwnames == nullptr ? 0 : PyTuple_Size(kwnames);
  for (Py_ssize_t k = 0; k < nkw; ++k) {
    PyObject* name = PyTuple_GetItem(kwnames, k);
    int i = 0;
    while (i < anzahl &&
           PyUnicode_CompareWithASCIIString(name, namen[i]) != 0) {
      ++i;
    }
    if (i == anzahl) {
      PyErr_Format(PyExc_TypeError, "%s(): unbekanntes Argument %R", funktion,
                   name);
      return false;
    }
    if (werte[i] != nullptr) {
      PyErr_Format(PyExc_TypeError, "%s(): Argument %s zweimal gegeben",
                   funktion, namen[i]);
      return false;
    }
    werte[i] = args[nargs + k];
  }
  for (int i = 0; i < pflicht; ++i) {
    if (werte[i] == nullptr) {
      PyErr_Format(PyExc_TypeError, "%s(): es fehlt das Argument %s", funktion,
                   namen[i]);
      return false;
    }
  }
  return true;
}

// The same for a call by tuple and dict, as a type's constructor is called:
// the values laid out as vectorcall lays them, so that both kinds of call
// give the same messages.
bool argumente(const char* funktion, PyObject* args, PyObject* kwds,
               const char* const* namen, int anzahl, int stellen, int pflicht,
               PyObject** werte) {
  const Py_ssize_t nargs = PyTuple_Size(args);
  const Py_ssize_t nkw = kwds == nullptr ? 0 : PyDict_Size(kwds);
  if (nargs < 0 || nkw < 0) {
    return false;
  }
  if (nargs > stellen) {
    return argumente(funktion, nullptr, nargs, nullptr, namen, anzahl, stellen,
                     pflicht, werte);
  }
  // The values lie in a few slots on the stack; a call with more than they
  // hold gives more arguments than any form takes, and is refused so.
  constexpr int platz = 8;
  if (anzahl > platz || nargs + nkw > platz) {
    PyErr_Format(PyExc_TypeError, "%s() nimmt hoechstens %d %s, nicht %zd",
                 funktion, anzahl, anzahl == 1 ? "Argument" : "Argumente",
                 nargs + nkw);
    return false;
  }
  PyObject* alle[platz];
  for (Py_ssize_t i = 0; i < nargs; ++i) {
    alle[i] = PyTuple_GetItem(args, i);
  }
  const ref kwnamen(PyTuple_New(nkw));
  if (kwnamen.p == nullptr) {
    return false;
  }
  Py_ssize_t stelle = 0;
  PyObject* schluessel = nullptr;
  PyObject* wert = nullptr;
  for (Py_ssize_t k = 0;
       kwds != nullptr && PyDict_Next(kwds, &stelle, &schluessel, &wert) != 0;
       ++k) {
    Py_INCREF(schluessel);
    PyTuple_SetItem(kwnamen.p, k, schluessel);
    alle[nargs + k] = wert;
  }
  return argumente(funktion, alle, nargs, nkw == 0 ? nullptr : kwnamen.p, namen,
                   anzahl, stellen, pflicht, werte);
}

// A new bytes object of `laenge` bytes, to be written before anyone sees it.
PyObject* neue_bytes(Py_ssize_t laenge, char*& ziel) {
  PyObject* b = PyBytes_FromStringAndSize(nullptr, laenge);
  if (b != nullptr) {
    ziel = PyBytes_AsString(b);
  }
  return b;
}

// The binary forms share their end: `key` is a laid key or a password, the
// result goes into new bytes, or into `out`, which must be a writable buffer
// of the same length.
template <typename schluessel_art>
PyObject* binaer(const schluessel_art& key, PyObject* daten_obj,
                 PyObject* position_obj, PyObject* out_obj) {
  puffer daten;
  std::uint64_t position = 0;
  if (!holen(daten_obj, {"daten"}, daten, false) ||
      !position_holen(position_obj, position) ||
      !im_strom(position, daten.laenge)) {
    return nullptr;
  }
  if (out_obj == nullptr || out_obj == Py_None) {
    char* ziel = nullptr;
    PyObject* ergebnis = neue_bytes(daten.laenge, ziel);
    if (ergebnis == nullptr) {
      return nullptr;
    }
    if (!wandeln(key, position, daten.daten, daten.laenge, ziel)) {
      Py_DECREF(ergebnis);
      return nullptr;
    }
    return ergebnis;
  }
  puffer out;
  if (!holen(out_obj, {"out"}, out, true)) {
    return nullptr;
  }
  if (out.laenge != daten.laenge) {
    PyErr_Format(PyExc_ValueError,
                 "out: %zd Bytes, daten hat %zd; beide muessen gleich lang "
                 "sein",
                 out.laenge, daten.laenge);
    return nullptr;
  }
  if (!wandeln(key, position, daten.daten, daten.laenge,
               const_cast<char*>(out.daten))) {
    return nullptr;
  }
  Py_INCREF(out_obj);
  return out_obj;
}

// ---- the module's state: the type of the prepared key ----

struct zustand {
  PyTypeObject* schluessel_typ;
  PyTypeObject* fund_typ;
};

zustand* zustand_von(PyObject* modul) {
  return static_cast<zustand*>(PyModule_GetState(modul));
}

// ---- Schluessel ----

// The prepared key. Nothing changes it after it is made, so threads share
// it freely. It keeps no byte of the password: beside the laid key only
// the two low bits of each password byte, all that the cipher reads of it
// (each key byte is a password byte and picks its mask by those bits), as
// the bytes 0x40 to 0x43. A pickle carries these, not the password.
struct schluessel_obj {
  PyObject kopf;
  pwd_schluessel key;
  Py_ssize_t laenge;
  char auszug[passwort_max];
};

schluessel_obj* als_schluessel(PyObject* o) {
  return reinterpret_cast<schluessel_obj*>(o);
}

PyObject* schluessel_neu(PyTypeObject* typ, PyObject* args, PyObject* kwds) {
  static const char* const namen[] = {"passwort"};
  PyObject* passwort_obj = nullptr;
  if (!argumente("Schluessel", args, kwds, namen, 1, 1, 1, &passwort_obj)) {
    return nullptr;
  }
  puffer passwort;
  if (!passwort_holen(passwort_obj, "passwort", passwort, false)) {
    return nullptr;
  }
  PyObject* selbst = PyType_GenericAlloc(typ, 0);
  if (selbst == nullptr) {
    return nullptr;
  }
  schluessel_obj* s = als_schluessel(selbst);
  const auto l = static_cast<size_t>(passwort.laenge);
  if (pwd_legen(&s->key, passwort.daten, l) != 0) {
    Py_DECREF(selbst);
    PyErr_SetString(PyExc_ValueError, "passwort: nicht zu legen");
    return nullptr;
  }
  s->laenge = passwort.laenge;
  for (size_t i = 0; i < l; ++i) {
    s->auszug[i] = static_cast<char>(
        0x40U | (static_cast<unsigned char>(passwort.daten[i]) & 3U));
  }
  return selbst;
}

PyObject* schluessel_anwenden(PyObject* selbst, PyObject* const* args,
                              Py_ssize_t nargs, PyObject* kwnames) {
  static const char* const namen[] = {"daten", "position", "out"};
  PyObject* werte[3];
  if (!argumente("anwenden", args, nargs, kwnames, namen, 3, 2, 1, werte)) {
    return nullptr;
  }
  return binaer(als_schluessel(selbst)->key, werte[0], werte[1], werte[2]);
}

PyObject* schluessel_reduce(PyObject* selbst, PyObject* /*unbenutzt*/) {
  const schluessel_obj* s = als_schluessel(selbst);
  return Py_BuildValue("O(y#)", reinterpret_cast<PyObject*>(Py_TYPE(selbst)),
                       s->auszug, s->laenge);
}

PyObject* schluessel_repr(PyObject* selbst) {
  return PyUnicode_FromFormat("<pwdchiffre.Schluessel: Passwort aus %zd Bytes>",
                              als_schluessel(selbst)->laenge);
}

// Two keys are equal when they change every byte alike.
PyObject* schluessel_vergleich(PyObject* a, PyObject* b, int wie) {
  if ((wie != Py_EQ && wie != Py_NE) || Py_TYPE(a) != Py_TYPE(b)) {
    Py_RETURN_NOTIMPLEMENTED;
  }
  const schluessel_obj* x = als_schluessel(a);
  const schluessel_obj* y = als_schluessel(b);
  const bool gleich =
      x->laenge == y->laenge &&
      std::memcmp(x->auszug, y->auszug, static_cast<size_t>(x->laenge)) == 0;
  return PyBool_FromLong((wie == Py_EQ) == gleich ? 1 : 0);
}

Py_hash_t schluessel_hash(PyObject* selbst) {
  const schluessel_obj* s = als_schluessel(selbst);
  PyObject* b = PyBytes_FromStringAndSize(s->auszug, s->laenge);
  if (b == nullptr) {
    return -1;
  }
  const Py_hash_t h = PyObject_Hash(b);
  Py_DECREF(b);
  return h;
}

PyMethodDef schluessel_methoden[] = {
    {"anwenden",
     reinterpret_cast<PyCFunction>(
         reinterpret_cast<void (*)()>(schluessel_anwenden)),
     METH_FASTCALL | METH_KEYWORDS,
     "anwenden($self, daten, position=0, *, out=None)\n--\n\n"
     "Changes daten as bytes position to position + len(daten) - 1 of a\n"
     "stream, exactly as pwd_bytes does under this key's password: pieces\n"
     "of a stream, each given with its position, give the bytes of one call\n"
     "on the whole. Returns new bytes, or writes into out (a writable buffer\n"
     "of the same length, which may be daten itself) and returns out."},
    {"__reduce__", schluessel_reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr}};

PyType_Slot schluessel_teile[] = {
    {Py_tp_new, reinterpret_cast<void*>(schluessel_neu)},
    {Py_tp_repr, reinterpret_cast<void*>(schluessel_repr)},
    {Py_tp_richcompare, reinterpret_cast<void*>(schluessel_vergleich)},
    {Py_tp_hash, reinterpret_cast<void*>(schluessel_hash)},
    {Py_tp_methods, schluessel_methoden},
    {Py_tp_doc,
     const_cast<char*>(
         "Schluessel(passwort)\n--\n\n"
         "A prepared key, laid once from a password of at most 255 bytes\n"
         "(any bytes) and applied to any number of texts or pieces of a\n"
         "stream. Immutable and safe to share between threads. It keeps no\n"
         "byte of the password, only the two low bits of each, all that the\n"
         "cipher reads; its pickle carries those, and its repr the length.")},
    {0, nullptr}};

PyType_Spec schluessel_bauplan = {
    "pwdchiffre.Schluessel", static_cast<int>(sizeof(schluessel_obj)), 0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE, schluessel_teile};

// ---- Fund ----

// What finden found: the password as bytes, its length, how sure the search
// is and the model that fitted. Made by finden alone, read-only; its repr
// shows no byte of the password.
struct fund_obj {
  PyObject kopf;
  PyObject* passwort;
  Py_ssize_t laenge;
  int sicherheit;
  PyObject* sprache;
};

fund_obj* als_fund(PyObject* o) { return reinterpret_cast<fund_obj*>(o); }

void fund_freigeben(PyObject* selbst) {
  fund_obj* f = als_fund(selbst);
  Py_XDECREF(f->passwort);
  Py_XDECREF(f->sprache);
  PyTypeObject* typ = Py_TYPE(selbst);
  reinterpret_cast<freefunc>(PyType_GetSlot(typ, Py_tp_free))(selbst);
  Py_DECREF(typ);
}

PyObject* fund_verweigern(PyTypeObject* /*typ*/, PyObject* /*args*/,
                          PyObject* /*kwds*/) {
  PyErr_SetString(PyExc_TypeError,
                  "Fund: nur finden() macht einen Fund, nicht der Aufruf "
                  "Fund()");
  return nullptr;
}

PyObject* fund_repr(PyObject* selbst) {
  const fund_obj* f = als_fund(selbst);
  return PyUnicode_FromFormat(
      "<pwdchiffre.Fund: Passwort aus %zd Bytes, sicher zu %d %%, Sprache %R>",
      f->laenge, f->sicherheit, f->sprache);
}

PyMemberDef fund_felder[] = {
    {"passwort", T_OBJECT_EX, offsetof(fund_obj, passwort), READONLY,
     "the password found, bytes of the letters a to d"},
    {"laenge", T_PYSSIZET, offsetof(fund_obj, laenge), READONLY,
     "its length in bytes, 1 to 255"},
    {"sicherheit", T_INT, offsetof(fund_obj, sicherheit), READONLY,
     "how sure the search is, in percent: 100 only where proven"},
    {"sprache", T_OBJECT_EX, offsetof(fund_obj, sprache), READONLY,
     "the model that fitted: de, en, fr, es, it, nl or mul (text in Latin "
     "script of any language), then -latin1 or -utf-8; '' for a known start "
     "alone"},
    {nullptr, 0, 0, 0, nullptr}};

PyType_Slot fund_teile[] = {
    {Py_tp_new, reinterpret_cast<void*>(fund_verweigern)},
    {Py_tp_dealloc, reinterpret_cast<void*>(fund_freigeben)},
    {Py_tp_repr, reinterpret_cast<void*>(fund_repr)},
    {Py_tp_members, fund_felder},
    {Py_tp_doc,
     const_cast<char*>(
         "What finden found: passwort (bytes), laenge, sicherheit (percent)\n"
         "and sprache. pwd_bytes(fund.passwort, daten) opens the data. Made\n"
         "by finden alone and read-only; its repr shows no byte of the\n"
         "password.")},
    {0, nullptr}};

PyType_Spec fund_bauplan = {
    "pwdchiffre.Fund", static_cast<int>(sizeof(fund_obj)), 0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE, fund_teile};

// A Fund of what the library found.
PyObject* fund_neu(PyTypeObject* typ, const pwd_fund& gefunden) {
  const auto laenge = static_cast<Py_ssize_t>(gefunden.laenge);
  const ref passwort(PyBytes_FromStringAndSize(gefunden.passwort, laenge));
  const ref sprache(PyUnicode_FromString(gefunden.sprache));
  if (passwort.p == nullptr || sprache.p == nullptr) {
    return nullptr;
  }
  PyObject* selbst = PyType_GenericAlloc(typ, 0);
  if (selbst == nullptr) {
    return nullptr;
  }
  fund_obj* f = als_fund(selbst);
  f->passwort = Py_NewRef(passwort.p);
  f->laenge = laenge;
  f->sicherheit = gefunden.sicherheit;
  f->sprache = Py_NewRef(sprache.p);
  return selbst;
}

// `daten` changed from position 0 under `schluessel` (a prepared key or a
// password) into new bytes; as a C string (`zeichenkette`) both ends at
// their first zero byte, the text before and the result after.
template <typename schluessel_art>
PyObject* neu_gewandelt(const schluessel_art& schluessel, const puffer& daten,
                        bool zeichenkette) {
  Py_ssize_t t = daten.laenge;
  if (zeichenkette) {
    const void* null = std::memchr(daten.daten, 0, static_cast<size_t>(t));
    if (null != nullptr) {
      t = static_cast<const char*>(null) - daten.daten;
    }
  }
  char* ziel = nullptr;
  PyObject* ergebnis = neue_bytes(t, ziel);
  if (ergebnis == nullptr) {
    return nullptr;
  }
  if (!wandeln(schluessel, 0, daten.daten, t, ziel)) {
    Py_DECREF(ergebnis);
    return nullptr;
  }
  const void* ende =
      zeichenkette ? std::memchr(ziel, 0, static_cast<size_t>(t)) : nullptr;
  if (ende == nullptr) {
    return ergebnis;
  }
  PyObject* kurz =
      PyBytes_FromStringAndSize(ziel, static_cast<const char*>(ende) - ziel);
  Py_DECREF(ergebnis);
  return kurz;
}

// ---- the module's functions ----

PyObject* modul_pwd(PyObject* /*modul*/, PyObject* const* args,
                    Py_ssize_t nargs, PyObject* kwnames) {
  static const char* const namen[] = {"passwort", "text"};
  PyObject* werte[2];
  if (!argumente("pwd", args, nargs, kwnames, namen, 2, 2, 2, werte)) {
    return nullptr;
  }
  puffer passwort;
  puffer text;
  if (!passwort_holen(werte[0], "passwort", passwort, true) ||
      !holen(werte[1], {"text"}, text, false)) {
    return nullptr;
  }
  return neu_gewandelt(passwort, text, true);
}

PyObject* modul_pwd_bytes(PyObject* /*modul*/, PyObject* const* args,
                          Py_ssize_t nargs, PyObject* kwnames) {
  static const char* const namen[] = {"passwort", "daten", "position", "out"};
  PyObject* werte[4];
  if (!argumente("pwd_bytes", args, nargs, kwnames, namen, 4, 3, 2, werte)) {
    return nullptr;
  }
  puffer passwort;
  if (!passwort_holen(werte[0], "passwort", passwort, false)) {
    return nullptr;
  }
  return binaer(passwort, werte[1], werte[2], werte[3]);
}

// One value of viele: changed from position 0 into new bytes; as a C string
// it ends at its first zero byte, before and after.
PyObject* ein_wert(const pwd_schluessel& key, PyObject* wert, Py_ssize_t i,
                   bool zeichenkette) {
  puffer p;
  if (!holen(wert, {"werte", i}, p, false)) {
    return nullptr;
  }
  return neu_gewandelt(key, p, zeichenkette);
}

// The values of viele one by one: a list or a tuple by index (a list's
// length read anew at each step, as another thread may change it while the
// GIL is released), anything else by its iterator. `naechster` gives a new
// reference, or null at the end or with an exception set.
struct quelle {
  explicit quelle(PyObject* w)
      : werte(w),
        liste(PyList_CheckExact(w) != 0),
        tupel(PyTuple_CheckExact(w) != 0),
        iter(liste || tupel ? nullptr : PyObject_GetIter(w)) {}
  [[nodiscard]] bool gueltig() const {
    return liste || tupel || iter.p != nullptr;
  }
  [[nodiscard]] PyObject* naechster(Py_ssize_t i) const {
    if (!liste && !tupel) {
      return PyIter_Next(iter.p);
    }
    const Py_ssize_t n = liste ? PyList_Size(werte) : PyTuple_Size(werte);
    if (i >= n) {
      return nullptr;
    }
    PyObject* wert =
        liste ? PyList_GetItem(werte, i) : PyTuple_GetItem(werte, i);
    Py_INCREF(wert);
    return wert;
  }
  PyObject* werte;
  bool liste;
  bool tupel;
  ref iter;
};

PyObject* modul_viele(PyObject* modul, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames) {
  static const char* const namen[] = {"schluessel_oder_passwort", "werte",
                                      "wie_zeichenkette"};
  PyObject* werte[3];
  if (!argumente("viele", args, nargs, kwnames, namen, 3, 2, 2, werte)) {
    return nullptr;
  }
  const int zeichenkette = werte[2] == nullptr ? 0 : PyObject_IsTrue(werte[2]);
  if (zeichenkette < 0) {
    return nullptr;
  }
  // A password is laid once here, for the whole sequence.
  pwd_schluessel gelegt;
  const pwd_schluessel* key = &gelegt;
  if (Py_TYPE(werte[0]) == zustand_von(modul)->schluessel_typ) {
    key = &als_schluessel(werte[0])->key;
  } else {
    // Neither a key nor bytes: the message names both kinds it takes.
    if (PyUnicode_Check(werte[0]) == 0 && PyObject_CheckBuffer(werte[0]) == 0) {
      fehler(PyExc_TypeError, {"schluessel_oder_passwort"},
             "%U: ein Schluessel oder ein Objekt mit Pufferprotokoll "
             "erwartet, nicht %U",
             werte[0]);
      return nullptr;
    }
    puffer passwort;
    if (!passwort_holen(werte[0], "schluessel_oder_passwort", passwort,
                        zeichenkette != 0)) {
      return nullptr;
    }
    pwd_legen(&gelegt, passwort.daten, static_cast<size_t>(passwort.laenge));
  }
  quelle q(werte[1]);
  if (!q.gueltig()) {
    if (PyErr_ExceptionMatches(PyExc_TypeError) != 0) {
      PyErr_Clear();
      fehler(PyExc_TypeError, {"werte"},
             "%U: eine Folge von Puffern erwartet, nicht %U", werte[1]);
    }
    return nullptr;
  }
  ref liste(PyList_New(0));
  if (liste.p == nullptr) {
    return nullptr;
  }
  for (Py_ssize_t i = 0;; ++i) {
    const ref wert(q.naechster(i));
    if (wert.p == nullptr) {
      return PyErr_Occurred() == nullptr ? liste.weg() : nullptr;
    }
    const ref neu(ein_wert(*key, wert.p, i, zeichenkette != 0));
    if (neu.p == nullptr || PyList_Append(liste.p, neu.p) != 0) {
      return nullptr;
    }
  }
}

// The search for a lost password, always with the GIL released: it reads
// at most the first 256 KiB of both buffers, in place, a bounded number of
// times, in one block of working memory of fixed size.
PyObject* modul_finden(PyObject* modul, PyObject* const* args, Py_ssize_t nargs,
                       PyObject* kwnames) {
  static const char* const namen[] = {"daten", "bekannt", "zeilen"};
  PyObject* werte[3];
  if (!argumente("finden", args, nargs, kwnames, namen, 3, 3, 1, werte)) {
    return nullptr;
  }
  puffer daten;
  puffer bekannt;
  if (!holen(werte[0], {"daten"}, daten, false) ||
      (werte[1] != nullptr && werte[1] != Py_None &&
       !holen(werte[1], {"bekannt"}, bekannt, false))) {
    return nullptr;
  }
  const int zeilen = werte[2] == nullptr ? 0 : PyObject_IsTrue(werte[2]);
  if (zeilen < 0) {
    return nullptr;
  }
  pwd_fund gefunden{};
  PyThreadState* faden = PyEval_SaveThread();
  const int gilt =
      pwd_finden(daten.daten, static_cast<size_t>(daten.laenge), bekannt.daten,
                 static_cast<size_t>(bekannt.laenge), zeilen, &gefunden);
  PyEval_RestoreThread(faden);
  if (gilt != 0) {
    return PyErr_NoMemory();
  }
  if (gefunden.gefunden == 0) {
    Py_RETURN_NONE;
  }
  return fund_neu(zustand_von(modul)->fund_typ, gefunden);
}

PyMethodDef modul_funktionen[] = {
    {"pwd",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(modul_pwd)),
     METH_FASTCALL | METH_KEYWORDS,
     "pwd($module, passwort, text)\n--\n\n"
     "The C-string form: password and text each up to their first zero\n"
     "byte; returns the changed text up to its first zero byte, the string\n"
     "the C routine pwd leaves. The same call on the result gives the text\n"
     "back, unless the result was cut short there."},
    {"pwd_bytes",
     reinterpret_cast<PyCFunction>(
         reinterpret_cast<void (*)()>(modul_pwd_bytes)),
     METH_FASTCALL | METH_KEYWORDS,
     "pwd_bytes($module, passwort, daten, position=0, *, out=None)\n--\n\n"
     "The binary form: changes every byte of daten, zero bytes included, as\n"
     "bytes position to position + len(daten) - 1 of a stream under the\n"
     "password (at most 255 bytes, any bytes). Returns new bytes, or writes\n"
     "into out (a writable buffer of the same length, which may be daten\n"
     "itself) and returns out. The same call on the result gives daten back."},
    {"viele",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(modul_viele)),
     METH_FASTCALL | METH_KEYWORDS,
     "viele($module, schluessel_oder_passwort, werte, *, "
     "wie_zeichenkette=False)\n--\n\n"
     "Changes each value of werte (an iterable of buffers) from position 0,\n"
     "as a column of strings is changed one by one, and returns the list of\n"
     "new bytes; a password is laid once for all of them. With\n"
     "wie_zeichenkette=True each value as pwd changes it: up to its first\n"
     "zero byte, the result up to its first zero byte (and a password up to\n"
     "its first zero byte), the bytes of pwdkrypt --zeilen on each line."},
    {"finden",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(modul_finden)),
     METH_FASTCALL | METH_KEYWORDS,
     "finden($module, daten, bekannt=None, zeilen=False)\n--\n\n"
     "Looks for a password that turns daten (changed by pwd_bytes from\n"
     "position 0, or line by line with zeilen=True, as pwdkrypt --zeilen\n"
     "changes it) back into German or English prose, as pwdkrypt\n"
     "--passwort-finden does. bekannt, the text's first bytes if known,\n"
     "decides the key on its own when it is long enough, even for data that\n"
     "is no text. Returns a Fund, or None when nothing is found;\n"
     "pwd_bytes(fund.passwort, daten) opens the data. Reads at most the\n"
     "first 256 KiB of each buffer, in place, with the GIL released."},
    {nullptr, nullptr, 0, nullptr}};

int modul_ausfuehren(PyObject* modul) {
  PyObject* typ = PyType_FromModuleAndSpec(modul, &schluessel_bauplan, nullptr);
  if (typ == nullptr) {
    return -1;
  }
  zustand_von(modul)->schluessel_typ = reinterpret_cast<PyTypeObject*>(typ);
  PyObject* fund = PyType_FromModuleAndSpec(modul, &fund_bauplan, nullptr);
  if (fund == nullptr) {
    return -1;
  }
  zustand_von(modul)->fund_typ = reinterpret_cast<PyTypeObject*>(fund);
  // PyModule_AddObjectRef leaves the module state its own reference.
  return PyModule_AddObjectRef(modul, "Schluessel", typ) == 0 &&
                 PyModule_AddObjectRef(modul, "Fund", fund) == 0
             ? 0
             : -1;
}

int modul_besuchen(PyObject* modul, visitproc visit, void* arg) {
  Py_VISIT(zustand_von(modul)->schluessel_typ);
  Py_VISIT(zustand_von(modul)->fund_typ);
  return 0;
}

int modul_leeren(PyObject* modul) {
  Py_CLEAR(zustand_von(modul)->schluessel_typ);
  Py_CLEAR(zustand_von(modul)->fund_typ);
  return 0;
}

void modul_freigeben(void* modul) {
  modul_leeren(static_cast<PyObject*>(modul));
}

PyModuleDef_Slot modul_teile[] = {
    {Py_mod_exec, reinterpret_cast<void*>(modul_ausfuehren)}, {0, nullptr}};

PyModuleDef modul_def = {PyModuleDef_HEAD_INIT,
                         "pwdchiffre._bindung",
                         "The cipher's C library, bound to Python.",
                         sizeof(zustand),
                         modul_funktionen,
                         modul_teile,
                         modul_besuchen,
                         modul_leeren,
                         modul_freigeben};

}  // namespace

// The name CPython looks for: PyInit_ and the module's name.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
PyMODINIT_FUNC PyInit__bindung() { return PyModuleDef_Init(&modul_def); }

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The prose that the password search learns from and is measured on.

Four kinds of prose from Debian's packages, each in the languages that
Debian ships it in, as pieces of text (an entry of a fortune file, a
paragraph of a book):

  sprueche      fortune files: fortunes (English; BSD licence of
                fortune-mod), fortunes-de (German; GPL-2+), fortunes-es
                (Spanish; GPL-2+, the entries presumed public domain),
                fortunes-it (Italian; public domain)
  referenz      the Debian Reference, Osamu Aoki and its translators
                (debian-reference-en, -de, -es, -fr, -it; GPL-2+)
  faq           the Debian FAQ, Software in the Public Interest (debian-faq,
                debian-faq-de, -fr, -it, -nl; its own licence, which allows
                copies, changed copies and translations)
  installation  the Debian Installation Guide (installation-guide-amd64;
                GPL-2), in its translations of the six languages and of
                further languages in Latin script

The models learn from the first three kinds, every tenth piece held back
(`zurueck`); the installation guide is never learned from: the benchmark
measures on it, beside the held-back pieces of the others. Nothing of the
text is kept in the tree, only the counts made from it.
"""

import functools
import glob
import gzip
import html
import html.parser
import os
import re
import textwrap

FORTUNES = "/usr/share/games/fortunes"
REFERENZ = "/usr/share/debian-reference"
FAQ = "/usr/share/doc/debian/FAQ"
INSTALLATION = "/usr/share/doc/installation-guide-amd64"

SPRACHEN = ["de", "en", "fr", "es", "it", "nl"]

# Languages in Latin script beyond the six, which only the installation
# guide has here: the general model is measured on them.
WEITERE = ["ca", "cs", "da", "id", "pt", "ro", "sv"]

GELERNT = ["sprueche", "referenz", "faq"]
UNGESEHEN = "installation"

# The fortune files of prose; verse, ASCII art, program code and lists
# are left out.
SPRUECHE = {
    "de": ["de/zitate", "de/anekdoten", "de/wusstensie", "de/letzteworte",
           "de/kinderzitate", "de/sprueche", "de/regeln", "de/stilblueten",
           "de/witze", "de/sprichworte", "de/murphy"],
    "en": ["art", "education", "food", "humorists", "kids", "law",
           "literature", "love", "medicine", "men-women", "miscellaneous",
           "news", "people", "pets", "platitudes", "politics", "science",
           "sports", "wisdom", "work", "fortunes", "goedel"],
    "es": ["es/" + n + ".fortunes" for n in (
        "amistad", "arte", "asimov", "ciencia", "deprimente", "familia",
        "famosos", "filosofia", "humanos", "informatica", "lao-tse",
        "leydemurphy", "libertad", "nietzsche", "pintadas", "poder",
        "proverbios", "refranes", "sabiduria", "schopenhauer",
        "sentimientos", "varios", "verdad", "vida")],
    "it": ["it/" + n for n in (
        "adams", "computer", "definizioni", "formiche", "italia", "itatrek",
        "jackfr", "leggi", "luke", "luttazzi", "norm", "paolotedeschi",
        "zuse")],
}

# The Debian packages that hold the prose, for the CI's list.
PAKETE = ["fortunes", "fortunes-de", "fortunes-es", "fortunes-it",
          "debian-reference-de", "debian-reference-en", "debian-reference-es",
          "debian-reference-fr", "debian-reference-it", "debian-faq",
          "debian-faq-de", "debian-faq-fr", "debian-faq-it", "debian-faq-nl",
          "installation-guide-amd64"]


def sauber(text):
    """Control bytes but LF and TAB removed (overstruck letters, x BS x,
    are no prose)."""
    return "".join(z for z in text
                   if z in "\n\t" or (ord(z) >= 0x20 and z != "\x7f"))


def sprueche(sprache):
    for name in SPRUECHE.get(sprache, []):
        pfad = os.path.join(FORTUNES, name + ".u8")
        if not os.path.exists(pfad):
            pfad = os.path.join(FORTUNES, name)
        with open(pfad, encoding="utf-8", errors="replace") as f:
            roh = f.read()
        for stueck in roh.split("\n%\n"):
            text = sauber(stueck).strip("%\n")
            if text:
                yield text + "\n"


class Absaetze(html.parser.HTMLParser):
    """The paragraphs of a page: the text of its blocks, without program
    text (pre), scripts, styles and the page's head."""

    BLOCK = {"p", "li", "dt", "dd", "h1", "h2", "h3", "h4", "h5", "h6",
             "div", "td", "th", "tr", "br", "table", "ul", "ol", "dl",
             "blockquote", "title", "caption"}
    WEG = {"pre", "script", "style", "head", "screen"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.teile = []
        self.jetzt = []
        self.tiefe = 0

    def handle_starttag(self, tag, attrs):
        if tag in self.WEG:
            self.tiefe += 1
        if tag in self.BLOCK:
            self.schliessen()

    def handle_endtag(self, tag):
        if tag in self.WEG and self.tiefe > 0:
            self.tiefe -= 1
        if tag in self.BLOCK:
            self.schliessen()

    def handle_data(self, data):
        if self.tiefe == 0:
            self.jetzt.append(data)

    def schliessen(self):
        text = " ".join("".join(self.jetzt).split())
        self.jetzt = []
        # Headings, the links from page to page and table cells of a word
        # or two are no prose.
        if len(text) >= 60 and text.count(" ") >= 8:
            self.teile.append(text)


def umbrochen(absatz):
    return textwrap.fill(absatz, width=72, break_on_hyphens=False) + "\n\n"


def seiten(muster):
    for pfad in sorted(glob.glob(muster)):
        with open(pfad, encoding="utf-8", errors="replace") as f:
            leser = Absaetze()
            leser.feed(f.read())
            leser.schliessen()
        for absatz in leser.teile:
            yield umbrochen(sauber(html.unescape(absatz)))


def referenz(sprache):
    yield from seiten(os.path.join(REFERENZ, "*.%s.html" % sprache))


def faq(sprache):
    pfad = os.path.join(FAQ, "debian-faq.%s.txt.gz" % sprache)
    if not os.path.exists(pfad):
        return
    with gzip.open(pfad, "rt", encoding="utf-8", errors="replace") as f:
        roh = sauber(f.read())
    for absatz in re.split(r"\n\s*\n", roh):
        # The text form's lines are indented and wrapped already; rules and
        # lists of a word a line are left out as in the pages.
        text = "\n".join(z.strip() for z in absatz.strip("\n").split("\n"))
        if len(text) >= 60 and text.count(" ") >= 8:
            yield text + "\n\n"


def installation(sprache):
    yield from seiten(os.path.join(INSTALLATION, sprache, "*.html"))


ARTEN = {"sprueche": sprueche, "referenz": referenz, "faq": faq,
         "installation": installation}


@functools.lru_cache(maxsize=None)
def stuecke(art, sprache):
    """The pieces of one kind in one language, in a fixed order."""
    return tuple(ARTEN[art](sprache))


def zurueck(nummer):
    """Whether the piece of that number is held back from the models."""
    return nummer % 10 == 9


def gelernt(sprache):
    """What the models learn from, of each kind that they learn from: a
    list of (kind, text)."""
    aus = []
    for art in GELERNT:
        teile = [t for n, t in enumerate(stuecke(art, sprache))
                 if not zurueck(n)]
        if teile:
            aus.append((art, "".join(teile)))
    return aus


def zurueckgehalten(sprache):
    """The held-back pieces of the kinds that the models learn from."""
    aus = []
    for art in GELERNT:
        teile = [t for n, t in enumerate(stuecke(art, sprache)) if zurueck(n)]
        if teile:
            aus.append((art, "".join(teile)))
    return aus


def ungesehen(sprache):
    """The whole kind that the models never see, in one language."""
    return "".join(stuecke(UNGESEHEN, sprache))


if __name__ == "__main__":
    for s in SPRACHEN + WEITERE:
        zeile = [s]
        for art in GELERNT + [UNGESEHEN]:
            zeile.append("%s %d" % (art, sum(len(t) for t in stuecke(art, s))))
        print(", ".join(zeile))

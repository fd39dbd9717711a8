#!/usr/bin/env python3
"""Every text the sources pass to the translation lookup, and every text of
the desktop's menu entry, has a Chinese translation in
lang/zh_CN/tessivar.po, no two texts share one translation, and the catalogue
compiles."""
import os
import re
import subprocess
import sys
import tempfile

top = sys.argv[1]
po = os.path.join(top, "lang", "zh_CN", "tessivar.po")
folders = ["core", "app", "calendar", "notes", "tray", "network", "platform", "timeservice"]
sources = [os.path.join(root, f)
           for folder in folders if os.path.isdir(os.path.join(top, folder))
           for root, _, files in os.walk(os.path.join(top, folder))
           for f in files if f.endswith((".cpp", ".h"))]

with tempfile.TemporaryDirectory() as tmp:
    pot = os.path.join(tmp, "sources.pot")
    subprocess.run(["xgettext", "--c++", "--from-code=UTF-8", "-k_", "-kwxTRANSLATE", "-o", pot] + sources,
                   check=True)
    subprocess.run(["xgettext", "-L", "Desktop", "-j", "-o", pot,
                    os.path.join(top, "resources", "desktop", "org.tessivar.Tessivar.desktop")], check=True)
    subprocess.run(["msgfmt", "--check-format", "-o", os.path.join(tmp, "x.mo"), po], check=True)
    used = subprocess.run(["msgcat", "--no-wrap", pot], capture_output=True, text=True, check=True).stdout
    have = subprocess.run(["msgcat", "--no-wrap", po], capture_output=True, text=True, check=True).stdout


def entries(text):
    out = {}
    for m in re.finditer(r'^msgid "((?:[^"\\]|\\.)*)"\nmsgstr "((?:[^"\\]|\\.)*)"', text, re.M):
        out[m.group(1)] = m.group(2)
    return out


used_ids = {k for k in entries(used) if k}
translated = {k for k, v in entries(have).items() if k and v}
missing = sorted(used_ids - translated)
for m in missing:
    print("untranslated:", m)

# Different texts that read the same in Chinese cannot be told apart where
# they meet (a page title and a box label of one dialog, say).
sources_of = {}
for msgid, msgstr in entries(have).items():
    if msgid in used_ids and msgstr:
        sources_of.setdefault(msgstr, []).append(msgid)
shared = {t: ids for t, ids in sources_of.items() if len(ids) > 1}
for text, ids in sorted(shared.items()):
    print("one translation for several texts:", text, "<-", ", ".join(sorted(ids)))

print(f"catalogue: {len(used_ids) - len(missing)} texts translated, {len(missing)} missing, "
      f"{len(shared)} translations shared")
sys.exit(1 if missing or shared else 0)

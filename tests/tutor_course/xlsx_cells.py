#!/usr/bin/env python3
"""Prints what a spreadsheet reads from an .xlsx workbook, one line each,
for tests to compare: the sheets, the frozen pane and the filter of the
first sheet, each column's width ("width MIN MAX WIDTH"), then every cell
of it as

    REF TYPE BOLD FORMAT VALUE

TYPE is the cell's t attribute ("n" when it has none: a number), VALUE the
shared string a "s" cell points to or the number as stored, FORMAT the
number format code of the cell's style ("General" without one), BOLD 1 or 0.
Fields are separated by a Tab. Only the standard library reads the file:
zipfile and the XML parser.
"""
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"
# The built-in number formats a writer may point to without defining them.
BUILTIN = {0: "General", 1: "0", 2: "0.00", 14: "mm-dd-yy", 22: "m/d/yy h:mm"}


def main(path):
    z = zipfile.ZipFile(path)
    if z.testzip() is not None:
        raise SystemExit("a damaged member in " + path)
    wb = ET.fromstring(z.read("xl/workbook.xml"))
    rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
    targets = {r.get("Id"): r.get("Target") for r in rels}
    sheets = wb.findall("m:sheets/m:sheet", NS)
    for s in sheets:
        print("sheet\t" + s.get("name"))
    first = "xl/" + targets[sheets[0].get(REL)].lstrip("/").replace("xl/", "", 1)

    strings = []
    if "xl/sharedStrings.xml" in z.namelist():
        sst = ET.fromstring(z.read("xl/sharedStrings.xml"))
        for si in sst.findall("m:si", NS):
            strings.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))

    styles = ET.fromstring(z.read("xl/styles.xml"))
    formats = dict(BUILTIN)
    for f in styles.findall("m:numFmts/m:numFmt", NS):
        formats[int(f.get("numFmtId"))] = f.get("formatCode")
    fonts = [f.find("m:b", NS) is not None for f in styles.findall("m:fonts/m:font", NS)]
    xfs = styles.findall("m:cellXfs/m:xf", NS)

    sheet = ET.fromstring(z.read(first))
    pane = sheet.find("m:sheetViews/m:sheetView/m:pane", NS)
    if pane is not None:
        print("pane\t%s\t%s\t%s" % (pane.get("state"), pane.get("ySplit"), pane.get("topLeftCell")))
    filt = sheet.find("m:autoFilter", NS)
    if filt is not None:
        print("filter\t" + filt.get("ref"))
    for col in sheet.findall("m:cols/m:col", NS):
        print("width\t%s\t%s\t%s" % (col.get("min"), col.get("max"), col.get("width")))
    for c in sheet.iter("{%s}c" % NS["m"]):
        kind = c.get("t", "n")
        v = c.find("m:v", NS)
        value = v.text if v is not None else ""
        if kind == "s":
            value = strings[int(value)]
        xf = xfs[int(c.get("s", "0"))]
        fmt = formats.get(int(xf.get("numFmtId", "0")), "?")
        bold = 1 if fonts[int(xf.get("fontId", "0"))] else 0
        if c.find("m:f", NS) is not None:
            kind += "+formula"
        print("%s\t%s\t%d\t%s\t%s" % (c.get("r"), kind, bold, fmt, value))


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/env python3
"""Reads a tmux pane captured with escapes (capture-pane -e -p) back into
cells and prints the look of the cells asked for, one line each:

    pane_cells.py CAPTURE COL,ROW...      -> "COL,ROW CHAR fg=F bg=B bold reverse"

F and B are the colours the pane holds: a number 0-255 (0-7 the base
colours, 8-15 the bright ones) or "default" for the terminal's own colour.
With --colours instead of cells, prints every colour any cell of the pane
is drawn with (fg=F or bg=B, one a line; nothing for a pane in the
terminal's own colours) and --renditions the renditions used (bold,
reverse); with --find TEXT, the cell where TEXT begins (COL,ROW). Not a
test itself: the e2e scripts use it.
"""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;]*)m")


def parse(text):
    rows = []
    # tmux writes only what changes from one cell to the next, across the
    # ends of lines too.
    state = {"fg": "default", "bg": "default", "bold": False, "reverse": False}
    for line in text.split("\n"):
        cells = []
        at = 0
        while at < len(line):
            m = SGR.match(line, at)
            if m:
                apply(state, m.group(1))
                at = m.end()
                continue
            if line[at] == "\x1b":
                # Another escape (a character set, a hyperlink): skipped.
                end = re.compile(r"\x1b(\[[0-9;?]*[A-Za-z]|\(.|\][^\x07]*\x07|.)").match(line, at)
                at = end.end() if end else at + 1
                continue
            cells.append((line[at], dict(state)))
            at += 1
        rows.append(cells)
    return rows


def apply(state, params):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg="default", bg="default", bold=False, reverse=False)
        elif c == 1:
            state["bold"] = True
        elif c == 22:
            state["bold"] = False
        elif c == 7:
            state["reverse"] = True
        elif c == 27:
            state["reverse"] = False
        elif 30 <= c <= 37:
            state["fg"] = c - 30
        elif c == 39:
            state["fg"] = "default"
        elif 40 <= c <= 47:
            state["bg"] = c - 40
        elif c == 49:
            state["bg"] = "default"
        elif 90 <= c <= 97:
            state["fg"] = c - 90 + 8
        elif 100 <= c <= 107:
            state["bg"] = c - 100 + 8
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            state["fg" if c == 38 else "bg"] = codes[i + 2]
            i += 2
        i += 1


def describe(cell):
    ch, s = cell
    words = ["fg=%s" % s["fg"], "bg=%s" % s["bg"]]
    if s["bold"]:
        words.append("bold")
    if s["reverse"]:
        words.append("reverse")
    return ch + " " + " ".join(words)


def main():
    rows = parse(open(sys.argv[1], encoding="utf-8", errors="replace").read())
    asked = sys.argv[2:]
    if asked == ["--colours"]:
        seen = set()
        for row in rows:
            for ch, s in row:
                # The colour of a space's foreground cannot be seen.
                if s["fg"] != "default" and ch != " ":
                    seen.add("fg=%s" % s["fg"])
                if s["bg"] != "default":
                    seen.add("bg=%s" % s["bg"])
        print("\n".join(sorted(seen)))
        return
    if len(asked) == 2 and asked[0] == "--find":
        # The cell where TEXT first begins, as COL,ROW.
        for row_number, row in enumerate(rows):
            col = "".join(ch for ch, _ in row).find(asked[1])
            if col >= 0:
                print("%d,%d" % (col, row_number))
                return
        sys.exit("pane_cells.py: %r is not in the pane" % asked[1])
    if asked == ["--renditions"]:
        seen = set()
        for row in rows:
            for _, s in row:
                seen.update(k for k in ("bold", "reverse") if s[k])
        print("\n".join(sorted(seen)))
        return
    for place in asked:
        col, row = (int(v) for v in place.split(","))
        cells = rows[row] if row < len(rows) else []
        cell = cells[col] if col < len(cells) else (" ", {"fg": "default", "bg": "default",
                                                           "bold": False, "reverse": False})
        print("%d,%d %s" % (col, row, describe(cell)))


if __name__ == "__main__":
    main()

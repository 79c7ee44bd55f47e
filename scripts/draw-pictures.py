#!/usr/bin/env python3
"""Draws the interface's pictures as flat SVG files into qml/pictures/.

Run again after changing a picture here; the SVG files are kept in the tree, so the build
does not need this script."""
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qml", "pictures")

GREEN = "#009A82"
DARK_GREEN = "#006D5C"
DEEP_GREEN = "#005448"
ORANGE = "#F5A623"
RED = "#D84342"
GREY = "#979797"
LIGHT = "#CCCCCC"
DISABLED = "#B3B3B3"
WHITE = "#FFFFFF"
INK = "#333333"

# A shield on a 0..100 square, the product's mark.
SHIELD = "M50 4 L88 17 C88 52 76 78 50 96 C24 78 12 52 12 17 Z"


def svg(w, h, body, vb=None):
    vb = vb or "0 0 %s %s" % (w, h)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="%s">\n%s\n</svg>\n'
            % (w, h, vb, body))


pictures = {}


def add(name, text):
    pictures[name] = text


# Product marks.
def product_mark(fill, mark, size_w, size_h):
    return svg(size_w, size_h,
               '<path d="%s" fill="%s"/>'
               '<path d="M33 50 L45 62 L68 38" fill="none" stroke="%s" stroke-width="9" '
               'stroke-linecap="round" stroke-linejoin="round"/>' % (SHIELD, fill, mark),
               "0 0 100 100")


add("icon-q", product_mark(GREEN, WHITE, 48, 48))
add("tuq-icon", product_mark(GREEN, WHITE, 16, 16))
add("tuq-icon-black", product_mark(INK, WHITE, 16, 16))
add("tuq-icon-popup", svg(46, 52,
    '<path d="%s" fill="%s"/><path d="M33 50 L45 62 L68 38" fill="none" stroke="%s" '
    'stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>' % (SHIELD, GREEN, WHITE),
    "6 0 88 100"))


# Status panel backgrounds: a diagonal gradient with faint rings behind the status icon.
def panel(top, bottom):
    rings = "".join('<circle cx="367" cy="148" r="%d" fill="none" stroke="#FFFFFF" '
                    'stroke-opacity="%.2f" stroke-width="1.5"/>' % (r, o)
                    for r, o in ((90, 0.16), (150, 0.11), (220, 0.07), (300, 0.04)))
    return svg(735, 360,
               '<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">'
               '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
               '</linearGradient></defs><rect width="735" height="360" fill="url(#g)"/>%s'
               % (top, bottom, rings))


add("infotab", panel("#00A98E", "#006D5C"))
add("infotab-warning", panel("#F7B23E", "#E0831A"))
add("infotab-critical", panel("#E0524F", "#A8302F"))


# Status icons: a white shield with the sign of the level.
def status(shield, sign_color, sign):
    signs = {
        "ok": '<path d="M33 50 L45 62 L68 38" fill="none" stroke="%s" stroke-width="8" '
              'stroke-linecap="round" stroke-linejoin="round"/>',
        "warning": '<path d="M50 28 L50 58" stroke="%s" stroke-width="9" stroke-linecap="round"/>'
                   '<circle cx="50" cy="72" r="5.5" fill="{0}"/>',
        "critical": '<path d="M37 37 L63 63 M63 37 L37 63" stroke="%s" stroke-width="9" '
                    'stroke-linecap="round"/>',
    }
    mark = signs[sign].replace("{0}", sign_color) % sign_color
    return svg(96, 96, '<path d="%s" fill="%s"/>%s' % (SHIELD, shield, mark), "0 0 100 100")


add("status-ok", status(WHITE, GREEN, "ok"))
add("status-warning", status(WHITE, "#E0831A", "warning"))
add("status-critical", status(WHITE, RED, "critical"))
add("status-ok-green", status(GREEN, WHITE, "ok"))

# Information tab pictures (32 x 32).
add("protection-rest", svg(32, 32,
    '<path d="M16 2 L27 6 C27 17 23 25 16 30 C9 25 5 17 5 6 Z" fill="%s"/>'
    '<circle cx="15" cy="15" r="5" fill="none" stroke="#FFFFFF" stroke-width="2.2"/>'
    '<path d="M18.6 18.6 L22 22" stroke="#FFFFFF" stroke-width="2.4" stroke-linecap="round"/>' % GREEN))
add("update-rest", svg(32, 32,
    '<circle cx="16" cy="16" r="14" fill="%s"/>'
    '<path d="M22.5 13 A7 7 0 0 0 9.6 12.2" fill="none" stroke="#FFFFFF" stroke-width="2.2" stroke-linecap="round"/>'
    '<path d="M23.5 8.5 L22.8 13.4 L18 12.4" fill="none" stroke="#FFFFFF" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>'
    '<path d="M9.5 19 A7 7 0 0 0 22.4 19.8" fill="none" stroke="#FFFFFF" stroke-width="2.2" stroke-linecap="round"/>'
    '<path d="M8.5 23.5 L9.2 18.6 L14 19.6" fill="none" stroke="#FFFFFF" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>' % GREEN))

# Page buttons (16 x 16), in the button text colours of each state.
BUTTON_STATES = (("normal", DARK_GREEN), ("hover", GREEN), ("pressed", DEEP_GREEN))
BUTTON_GLYPHS = {
    "reports": '<rect x="2.5" y="1.5" width="11" height="13" rx="1.5" fill="none" stroke="{c}" stroke-width="1.4"/>'
               '<path d="M5 5.5 H11 M5 8 H11 M5 10.5 H9" stroke="{c}" stroke-width="1.4" stroke-linecap="round"/>',
    "storage": '<rect x="1.5" y="2" width="13" height="4" rx="1" fill="none" stroke="{c}" stroke-width="1.4"/>'
               '<path d="M2.8 6 V13 A1 1 0 0 0 3.8 14 H12.2 A1 1 0 0 0 13.2 13 V6" fill="none" stroke="{c}" stroke-width="1.4"/>'
               '<path d="M6 9 H10" stroke="{c}" stroke-width="1.4" stroke-linecap="round"/>',
    "settings": '<path d="M6.9 1.5 H9.1 L9.5 3.4 L11 4.2 L12.8 3.4 L14.1 5.3 L12.8 6.8 V9.2 L14.1 10.7 L12.8 12.6 '
                'L11 11.8 L9.5 12.6 L9.1 14.5 H6.9 L6.5 12.6 L5 11.8 L3.2 12.6 L1.9 10.7 L3.2 9.2 V6.8 L1.9 5.3 '
                'L3.2 3.4 L5 4.2 L6.5 3.4 Z" fill="none" stroke="{c}" stroke-width="1.3" stroke-linejoin="round"/>'
                '<circle cx="8" cy="8" r="2.2" fill="none" stroke="{c}" stroke-width="1.3"/>',
    "support": '<circle cx="8" cy="8" r="6.3" fill="none" stroke="{c}" stroke-width="1.4"/>'
               '<circle cx="8" cy="8" r="2.6" fill="none" stroke="{c}" stroke-width="1.4"/>'
               '<path d="M3.6 3.6 L6.2 6.2 M12.4 3.6 L9.8 6.2 M3.6 12.4 L6.2 9.8 M12.4 12.4 L9.8 9.8" stroke="{c}" stroke-width="1.4"/>',
}
for glyph, body in BUTTON_GLYPHS.items():
    for state, colour in BUTTON_STATES:
        add("%s-%s" % (glyph, state), svg(16, 16, body.replace("{c}", colour)))

# Window header buttons (16 x 16): light on the dark header, dark on the light one.
HEADER_DARK = (("normal", LIGHT), ("hover", WHITE), ("pressed", GREY))
HEADER_LIGHT = (("normal", "#666666"), ("hover", INK), ("pressed", "#000000"))
HELP = ('<circle cx="8" cy="8" r="6.5" fill="none" stroke="{c}" stroke-width="1.3"/>'
        '<path d="M6 6.2 A2 2 0 1 1 8.6 8.1 C8.1 8.3 8 8.7 8 9.4" fill="none" stroke="{c}" stroke-width="1.3" stroke-linecap="round"/>'
        '<circle cx="8" cy="11.6" r="0.9" fill="{c}"/>')
CLOSE = '<path d="M3.5 3.5 L12.5 12.5 M12.5 3.5 L3.5 12.5" stroke="{c}" stroke-width="1.4" stroke-linecap="round"/>'
MINIMIZE = '<path d="M3.5 8.5 H12.5" stroke="{c}" stroke-width="1.4" stroke-linecap="round"/>'
BACK = '<path d="M13 8 H3.5 M7.5 3.5 L3 8 L7.5 12.5" fill="none" stroke="{c}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>'
for state, colour in HEADER_DARK:
    add("icon-help-" + state, svg(16, 16, HELP.replace("{c}", colour)))
    add("icon-close-" + state, svg(16, 16, CLOSE.replace("{c}", colour)))
    add("icon-minimize-" + state, svg(16, 16, MINIMIZE.replace("{c}", colour)))
    add("back-dark-" + state, svg(16, 16, BACK.replace("{c}", colour)))
for state, colour in HEADER_LIGHT:
    add("icon-help-black-" + state, svg(16, 16, HELP.replace("{c}", colour)))
    add("icon-close-black-" + state, svg(16, 16, CLOSE.replace("{c}", colour)))

# Period arrows of the reports.
LEFT = '<path d="M10 3.5 L5.5 8 L10 12.5" fill="none" stroke="{c}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>'
RIGHT = '<path d="M6 3.5 L10.5 8 L6 12.5" fill="none" stroke="{c}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>'
for state, colour in (("normal", DARK_GREEN), ("hover", GREEN), ("pressed", DEEP_GREEN), ("disabled", DISABLED)):
    add("icon-arrow-left-" + state, svg(16, 16, LEFT.replace("{c}", colour)))
    add("icon-arrow-right-" + state, svg(16, 16, RIGHT.replace("{c}", colour)))
add("icon-arrow-right", svg(16, 16, RIGHT.replace("{c}", GREY)))

# Expander chevron (points down; the control turns it when expanded).
CHEVRON = '<path d="M1.5 1.5 L6 6 L10.5 1.5" fill="none" stroke="{c}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>'
for name, colour in (("path", GREY), ("path-hover", GREEN), ("path-pressed", DEEP_GREEN)):
    add(name, svg(12, 8, CHEVRON.replace("{c}", colour)))
add("comboboxIndicator", svg(9, 5, '<path d="M0 0 H9 L4.5 5 Z" fill="%s"/>' % INK))

# Check and radio boxes.
add("checkbox-empty", svg(14, 15, '<rect x="0.5" y="1" width="13" height="13" rx="1.5" fill="#FFFFFF" stroke="%s"/>' % GREY))
add("checkbox-checked", svg(14, 15,
    '<rect x="0" y="0.5" width="14" height="14" rx="2" fill="%s"/>'
    '<path d="M3.5 7.8 L6 10.3 L10.8 5" fill="none" stroke="#FFFFFF" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round"/>' % GREEN))
add("checkbox-disabled", svg(14, 15, '<rect x="0.5" y="1" width="13" height="13" rx="1.5" fill="#F2F2F2" stroke="%s"/>' % LIGHT))
add("radio-empty", svg(14, 14, '<circle cx="7" cy="7" r="6.5" fill="#FFFFFF" stroke="%s"/>' % GREY))
add("radio-empty-disabled", svg(14, 14, '<circle cx="7" cy="7" r="6.5" fill="#F2F2F2" stroke="%s"/>' % LIGHT))
add("radio-checked", svg(14, 14, '<circle cx="7" cy="7" r="6.5" fill="#FFFFFF" stroke="%s"/><circle cx="7" cy="7" r="3.5" fill="%s"/>' % (GREEN, GREEN)))
add("radio-checked-disabled", svg(14, 14, '<circle cx="7" cy="7" r="6.5" fill="#F2F2F2" stroke="%s"/><circle cx="7" cy="7" r="3.5" fill="%s"/>' % (LIGHT, DISABLED)))

# Small row controls.
add("remove-rest", svg(10, 10, '<path d="M1.5 1.5 L8.5 8.5 M8.5 1.5 L1.5 8.5" stroke="%s" stroke-width="1.5" stroke-linecap="round"/>' % GREY))
add("delete-icon", svg(10, 10,
    '<path d="M1 2.5 H9 M3.8 2.5 V1.2 H6.2 V2.5" fill="none" stroke="%s" stroke-width="1.1" stroke-linejoin="round"/>'
    '<path d="M2.2 2.5 L2.8 9 H7.2 L7.8 2.5" fill="none" stroke="%s" stroke-width="1.1" stroke-linejoin="round"/>' % (GREY, GREY)))
add("icon-search", svg(16, 16,
    '<circle cx="7" cy="7" r="4.8" fill="none" stroke="%s" stroke-width="1.5"/>'
    '<path d="M10.5 10.5 L14 14" stroke="%s" stroke-width="1.6" stroke-linecap="round"/>' % (GREY, GREY)))
add("marker-for-wun", svg(8, 8, '<circle cx="4" cy="4" r="3" fill="%s"/>' % GREEN))
add("wun-black-icon", svg(48, 48,
    '<path d="M14 36 H35 A8 8 0 0 0 35 20 A11 11 0 0 0 14 18 A9 9 0 0 0 14 36 Z" fill="none" stroke="%s" stroke-width="2.4" stroke-linejoin="round"/>'
    '<circle cx="18" cy="28" r="2" fill="%s"/><circle cx="25" cy="24" r="2" fill="%s"/><circle cx="32" cy="29" r="2" fill="%s"/>'
    '<path d="M18 28 L25 24 L32 29" fill="none" stroke="%s" stroke-width="1.4"/>' % (INK, INK, INK, INK, INK)))

# Severity marks of the event list.
SEVERITY = {
    "icon-reports-critical": ('<circle cx="8" cy="8" r="7" fill="%s"/>' % RED, WHITE, "!"),
    "icon-reports-error": ('<path d="M8 1.2 L15 14.3 H1 Z" fill="%s"/>' % RED, WHITE, "!"),
    "icon-reports-high": ('<circle cx="8" cy="8" r="7" fill="#E0831A"/>', WHITE, "!"),
    "icon-reports-medium": ('<circle cx="8" cy="8" r="7" fill="%s"/>' % ORANGE, WHITE, "!"),
    "icon-reports-low": ('<circle cx="8" cy="8" r="7" fill="%s"/>' % GREEN, WHITE, "i"),
    "icon-reports-info": ('<circle cx="8" cy="8" r="7" fill="%s"/>' % GREY, WHITE, "i"),
}
for name, (shape, mark, kind) in SEVERITY.items():
    if kind == "!":
        sign = ('<path d="M8 4.6 V9" stroke="%s" stroke-width="1.8" stroke-linecap="round"/>'
                '<circle cx="8" cy="11.6" r="1" fill="%s"/>' % (mark, mark))
        if name == "icon-reports-error":
            sign = sign.replace("4.6", "5.6").replace("V9", "V9.8").replace("11.6", "12.2")
    else:
        sign = ('<circle cx="8" cy="4.6" r="1" fill="%s"/>'
                '<path d="M8 7 V11.5" stroke="%s" stroke-width="1.8" stroke-linecap="round"/>' % (mark, mark))
    add(name, svg(16, 16, shape + sign))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, text in sorted(pictures.items()):
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(text)
    print("%d pictures in %s" % (len(pictures), os.path.normpath(OUT)), file=sys.stderr)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes resources/holidays/cn-public-holidays.ics: China's public holidays
(放假, 休) and make-up workdays (调休上班, 班) as the State Council announced
them, 2004 to the last year of the source, one all-day event per run of days.

Source: the npm package chinese-days (dist/chinese-days.json, whose
"holidays" and "workdays" list each date with the holiday's English and
Chinese name), which gathers the State Council's yearly notices. Run once,
with the package unpacked outside the repository:

    npm install --prefix /tmp/days chinese-days@1.5.7
    tools/make_holidays.py /tmp/days/node_modules/chinese-days \\
        > resources/holidays/cn-public-holidays.ics

Each event says its kind both ways the program reads: the SUMMARY's mark,
e.g. 春节(休) or 春节(班), and X-APPLE-SPECIAL-DAY."""
import datetime
import json
import os
import sys


def fold(line):
    """An iCalendar content line folded at 75 octets, never inside a character."""
    out, current = [], b""
    for ch in line:
        encoded = ch.encode("utf-8")
        if len(current) + len(encoded) > (75 if not out else 74):
            out.append(current)
            current = b""
        current += encoded
    out.append(current)
    return b"\r\n ".join(out).decode("utf-8")


def runs(days):
    """Consecutive dates with the same holiday name, as (first, last, name)."""
    found = []
    for date, name in sorted(days.items()):
        day = datetime.date.fromisoformat(date)
        if found and found[-1][2] == name and found[-1][1] + datetime.timedelta(days=1) == day:
            found[-1][1] = day
        else:
            found.append([day, day, name])
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_holidays.py CHINESE_DAYS_PACKAGE_FOLDER")
    folder = sys.argv[1]
    with open(os.path.join(folder, "package.json"), encoding="utf-8") as f:
        package = json.load(f)
    with open(os.path.join(folder, "dist", "chinese-days.json"), encoding="utf-8") as f:
        data = json.load(f)

    source = f"{package['name']} {package['version']}"
    years = sorted({date[:4] for date in data["holidays"]})
    stamp = datetime.datetime.now(datetime.timezone.utc).strftime("%Y%m%dT%H%M%SZ")
    lines = [
        "BEGIN:VCALENDAR",
        "VERSION:2.0",
        "PRODID:-//Tessivar//tools/make_holidays.py//ZH",
        "CALSCALE:GREGORIAN",
        "X-WR-CALNAME:中国法定节假日",
        f"X-WR-CALDESC:国务院办公厅节假日安排 {years[0]}-{years[-1]}（放假 休，调休上班 班）；"
        f"数据来自 npm 包 {source}",
    ]
    kinds = (("holidays", "休", "WORK-HOLIDAY"), ("workdays", "班", "ALTERNATE-WORKDAY"))
    events = []
    for key, mark, apple in kinds:
        names = {date: value.split(",")[1] for date, value in data[key].items()}
        for first, last, name in runs(names):
            events.append((first, last, name, mark, apple))
    for first, last, name, mark, apple in sorted(events):
        lines += [
            "BEGIN:VEVENT",
            f"UID:{first:%Y%m%d}-{'off' if mark == '休' else 'work'}@cn-public-holidays.tessivar",
            f"DTSTAMP:{stamp}",
            f"DTSTART;VALUE=DATE:{first:%Y%m%d}",
            f"DTEND;VALUE=DATE:{last + datetime.timedelta(days=1):%Y%m%d}",
            f"SUMMARY:{name}({mark})",
            "TRANSP:TRANSPARENT",
            f"X-APPLE-SPECIAL-DAY:{apple}",
            "END:VEVENT",
        ]
    lines.append("END:VCALENDAR")
    sys.stdout.buffer.write(("\r\n".join(fold(line) for line in lines) + "\r\n").encode("utf-8"))


if __name__ == "__main__":
    main()

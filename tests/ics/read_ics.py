#!/usr/bin/python3
"""Reads an iCalendar file with the icalendar package (Debian's
python3-icalendar), a parser independent of the libical that wrote it, and
prints one line per VEVENT, tab-separated:

    seconds  by_name  SUMMARY  UID  DESCRIPTION

seconds: DTSTART as UTC seconds from 1970, its local time placed by the
file's own VTIMEZONE of that TZID (or UTC); by_name: the same placed by
the tz database's zone of that name, as pytz has it (only where the
database lists the zone's changes, up to 2037), else "-".
Exits 1, saying why on standard error, when the file does not parse, a
TZID has no VTIMEZONE, or an event lacks DTSTART, SUMMARY or UID.
"""
import datetime
import sys

import icalendar
import pytz

EPOCH = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)


def seconds(dt):
    return int((dt - EPOCH).total_seconds())


def main(path):
    with open(path, 'rb') as f:
        cal = icalendar.Calendar.from_ical(f.read())
    zones = {str(tz['TZID']): tz.to_tz() for tz in cal.walk('VTIMEZONE')}
    for ev in cal.walk('VEVENT'):
        for name in ('DTSTART', 'SUMMARY', 'UID'):
            if name not in ev:
                sys.exit('read_ics.py: %s: an event without %s' % (path, name))
        start = ev['DTSTART']
        tzid = start.params.get('TZID')
        raw = start.to_ical().decode()
        clock = datetime.datetime.strptime(raw.rstrip('Z'), '%Y%m%dT%H%M%S')
        if tzid is None:
            if not raw.endswith('Z'):
                sys.exit('read_ics.py: %s: DTSTART %s is neither UTC nor zoned' % (path, raw))
            own = by_name = seconds(clock.replace(tzinfo=datetime.timezone.utc))
        else:
            if tzid not in zones:
                sys.exit('read_ics.py: %s: no VTIMEZONE for TZID %s' % (path, tzid))
            own = seconds(zones[tzid].localize(clock))
            by_name = seconds(pytz.timezone(tzid).localize(clock)) if clock.year <= 2037 else '-'
        print('%s\t%s\t%s\t%s\t%s' % (own, by_name, ev['SUMMARY'], ev['UID'], ev.get('DESCRIPTION', '')))


if __name__ == '__main__':
    main(sys.argv[1])

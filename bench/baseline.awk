# What a user could write instead of moonrise: read the year file from its
# start to the date's block (-v day=ORDINAL) and scan that block the same
# way, echoing its records after the first two and printing the times.
function hms(v) { return v == "" ? "none" : int(v / 10000) ":" int(v / 100) % 100 ":" v % 100 }
NR == 1 { next }
$1 != ymd { ymd = $1; block++; if (block - 1 > day) exit }
block - 1 == day {
    n++
    if (n > 1) {
        if (el < 0 && $5 > 0) rise = $2
        else if (n > 2 && el > pel && el > $5 && el > 0 && $5 > 0 && pel > 0) culm = at
        else if (el > 0 && $5 < 0) set = $2
    }
    if (n > 2) print
    pel = el; el = $5; at = $2
}
END { print hms(rise); print hms(culm); print hms(set) }

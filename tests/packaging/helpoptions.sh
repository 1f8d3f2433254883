# The options a program's --help lists, one a line ("-f", "--file", ...):
# every option written at the start of a help line, before its description.
# Sourced by the packaging tests.
help_options() {
  LC_ALL=C "$1" --help | awk '
    /^ +-/ {
      line = $0
      sub(/^ +/, "", line)
      split(line, halves, /  +/)
      n = split(halves[1], words, /[ ,]+/)
      for (i = 1; i <= n; i++)
        if (words[i] ~ /^--?[A-Za-z0-9]/) print words[i]
    }' | sort -u
}

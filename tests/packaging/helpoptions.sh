# The options a program's --help lists, one a line ("-f", "--file", ...):
# every option that starts a help line (indented at most six blanks, so not
# a wrapped description), before its description.
# Sourced by the packaging tests.
help_options() {
  LC_ALL=C "$1" --help | awk '
    /^ +-/ {
      # deeper lines are wrapped descriptions
      if (match($0, /^ +/) && RLENGTH > 6) next
      line = $0
      sub(/^ +/, "", line)
      split(line, halves, /  +/)
      n = split(halves[1], words, /[ ,]+/)
      for (i = 1; i <= n; i++)
        if (words[i] ~ /^--?[A-Za-z0-9][A-Za-z0-9-]*$/) print words[i]
    }' | sort -u
}

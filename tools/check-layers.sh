#!/bin/sh
# Fails when a layer includes a layer above it: platform/ may include neither
# toolkit/ nor shell/, toolkit/ may not include shell/.
#
# Inside platform/, each folder says in one header comment which other
# platform folders it may use, on a line of its own:
#   // May include: platform/text, platform/terminal.
# (or "// May include: nothing else of the platform."). An include of
# another platform folder that this line does not name fails, and so does
# an include of a platform header outside every folder, a folder without
# the line, and a folder with it twice.
#
# Each offending line is printed as file:line: text   (rule).
# Usage: tools/check-layers.sh [source-dir]   (default: the repository)
cd "${1:-$(dirname "$0")/..}" || exit 2
status=0
INCLUDE='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]'
SOURCES="--include=*.h --include=*.hpp --include=*.cpp --include=*.cc --include=*.inc"

check() {
  layer=$1
  above=$2
  rule=$3
  [ -d "$layer" ] || { echo "check-layers: no $layer/ in $(pwd)" >&2; exit 2; }
  # shellcheck disable=SC2086
  found=$(grep -rnE "${INCLUDE}($above)/" "$layer" $SOURCES)
  if [ -n "$found" ]; then
    echo "$found" | sed "s|\$|   ($rule)|"
    status=1
  fi
}
check platform 'toolkit|shell' 'platform/ may not include toolkit/ or shell/'
check toolkit 'shell' 'toolkit/ may not include shell/'

# The folders of the platform and the rule each states.
for dir in platform/*/; do
  folder=$(basename "$dir")
  # shellcheck disable=SC2086
  rules=$(grep -hE '^// May include: ' "$dir"*.h 2>/dev/null)
  count=$(printf '%s' "$rules" | grep -c '^//')
  if [ "$count" -ne 1 ]; then
    echo "platform/$folder/: $count \"// May include:\" lines in its headers   (each folder states its rule once)"
    status=1
    continue
  fi
  allowed=$(printf '%s\n' "$rules" | sed -e 's|^// May include: ||' | grep -oE 'platform/[a-z_0-9]+' \
    | sed 's|^platform/||' | tr '\n' ' ')
  # shellcheck disable=SC2086
  found=$(grep -rnE "${INCLUDE}platform/" "$dir" $SOURCES | while IFS= read -r line; do
    target=$(printf '%s\n' "$line" | sed -E 's|^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*["<]platform/||')
    case "$target" in
      */*) used=${target%%/*} ;;
      *) echo "$line   (platform headers live in the folders of platform/)"; continue ;;
    esac
    [ "$used" = "$folder" ] && continue
    ok=no
    for a in $allowed; do [ "$a" = "$used" ] && ok=yes; done
    if [ "$ok" = no ]; then
      echo "$line   (platform/$folder/ may include: ${allowed:-nothing else of the platform})"
    fi
  done)
  if [ -n "$found" ]; then
    echo "$found"
    status=1
  fi
done

# Nothing outside the folders reaches into platform/ by a name at its root.
# shellcheck disable=SC2086
found=$(grep -rnE "${INCLUDE}platform/[^/\">]+[\">]" toolkit shell $SOURCES)
if [ -n "$found" ]; then
  echo "$found" | sed 's|$|   (platform headers live in the folders of platform/)|'
  status=1
fi

[ "$status" -eq 0 ] && echo "check-layers: platform <- toolkit <- shell holds, and each platform folder keeps to its rule"
exit "$status"

#!/bin/sh
# Fails when a layer includes a layer above it: platform/ may include neither
# toolkit/ nor shell/, toolkit/ may not include shell/.
#
# Inside platform/ and toolkit/, each folder says in one header comment
# which other folders of its layer it may use, on a line of its own:
#   // May include: platform/text, platform/terminal.
#   // May include: toolkit/screen, toolkit/widgets.
# (or "// May include: nothing else of the platform." / "... of the
# toolkit."). An include of another folder of the layer that this line does
# not name fails, and so does an include of a header at the layer's root
# (outside every folder), a folder without the line, and a folder with it
# twice.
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

# The folders of a layer and the rule each states: check_folders LAYER
# NONE-TEXT OTHERS, where NONE-TEXT is how a folder says it uses no other
# folder of its layer and OTHERS are the layers that may include it.
check_folders() {
  layer=$1
  none=$2
  others=$3
  for dir in "$layer"/*/; do
    folder=$(basename "$dir")
    # shellcheck disable=SC2086
    rules=$(grep -hE '^// May include: ' "$dir"*.h 2>/dev/null)
    count=$(printf '%s' "$rules" | grep -c '^//')
    if [ "$count" -ne 1 ]; then
      echo "$layer/$folder/: $count \"// May include:\" lines in its headers   (each folder states its rule once)"
      status=1
      continue
    fi
    allowed=$(printf '%s\n' "$rules" | sed -e 's|^// May include: ||' | grep -oE "$layer/[a-z_0-9]+" \
      | sed "s|^$layer/||" | tr '\n' ' ')
    # shellcheck disable=SC2086
    found=$(grep -rnE "${INCLUDE}$layer/" "$dir" $SOURCES | while IFS= read -r line; do
      target=$(printf '%s\n' "$line" | sed -E "s|^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$layer/||")
      case "$target" in
        */*) used=${target%%/*} ;;
        *) echo "$line   ($layer headers live in the folders of $layer/)"; continue ;;
      esac
      [ "$used" = "$folder" ] && continue
      ok=no
      for a in $allowed; do [ "$a" = "$used" ] && ok=yes; done
      if [ "$ok" = no ]; then
        echo "$line   ($layer/$folder/ may include: ${allowed:-$none})"
      fi
    done)
    if [ -n "$found" ]; then
      echo "$found"
      status=1
    fi
  done

  # Nothing above reaches into the layer by a name at its root either.
  # shellcheck disable=SC2086
  found=$(grep -rnE "${INCLUDE}$layer/[^/\">]+[\">]" $others $SOURCES)
  if [ -n "$found" ]; then
    echo "$found" | sed "s|\$|   ($layer headers live in the folders of $layer/)|"
    status=1
  fi
}
check_folders platform 'nothing else of the platform' 'toolkit shell'
check_folders toolkit 'nothing else of the toolkit' 'shell'

[ "$status" -eq 0 ] && echo "check-layers: platform <- toolkit <- shell holds, and each folder of the platform and the toolkit keeps to its rule"
exit "$status"

#!/bin/sh
# Fails when a layer includes a layer above it: platform/ may include neither
# toolkit/ nor shell/, toolkit/ may not include shell/. Each offending line
# is printed as file:line: text.
# Usage: tools/check-layers.sh [source-dir]   (default: the repository)
cd "${1:-$(dirname "$0")/..}" || exit 2
status=0
check() {
  layer=$1
  above=$2
  rule=$3
  [ -d "$layer" ] || { echo "check-layers: no $layer/ in $(pwd)" >&2; exit 2; }
  found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($above)/" "$layer" \
    --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.inc')
  if [ -n "$found" ]; then
    echo "$found" | sed "s|\$|   ($rule)|"
    status=1
  fi
}
check platform 'toolkit|shell' 'platform/ may not include toolkit/ or shell/'
check toolkit 'shell' 'toolkit/ may not include shell/'
[ "$status" -eq 0 ] && echo "check-layers: platform <- toolkit <- shell holds"
exit "$status"

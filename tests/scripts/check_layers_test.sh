# The layer check on a copy of the sources: the tree as it is passes, and
# each planted include that breaks a rule fails it and is named.
# Usage: check_layers_test.sh CHECK-SCRIPT SOURCE-DIR
. "$(dirname "$0")/check.sh"
check=$1
src=$2

fresh() {
  rm -rf "$tmp/tree"
  mkdir -p "$tmp/tree"
  cp -R "$src/platform" "$src/toolkit" "$src/shell" "$tmp/tree/"
}

# plant WHAT FILE INCLUDE EXPECTED-RULE-TEXT
plant() {
  fresh
  printf '#include "%s"\n' "$3" >> "$tmp/tree/$2"
  if sh "$check" "$tmp/tree" > "$tmp/out" 2>&1; then
    fail "$1: the check passed with $3 in $2"
  else
    expect_grep "$1" "$2" "$tmp/out"
    expect_grep "$1" "$4" "$tmp/out"
  fi
}

fresh
sh "$check" "$tmp/tree" > "$tmp/out" 2>&1 || fail "the tree as it is: $(cat "$tmp/out")"

plant "upward from the platform" platform/files/machine.cpp toolkit/screen/drawing.h \
  "platform/ may not include toolkit/ or shell/"
plant "upward from the toolkit" toolkit/screen/drawing.cpp shell/desktop.h \
  "toolkit/ may not include shell/"
plant "between folders against the rule" platform/files/files.cpp platform/terminal/screen.h \
  "platform/files/ may include: text"
plant "into a folder that may use none" platform/text/cp437.cpp platform/printer/printer.h \
  "may include: nothing else of the platform"
plant "a platform header outside the folders" toolkit/screen/drawing.cpp platform/screen.h \
  "platform headers live in the folders of platform/"

plant "between toolkit folders against the rule" toolkit/widgets/forms.cpp toolkit/views/output_view.h \
  "toolkit/widgets/ may include: screen"
plant "up from the screen model" toolkit/screen/screen_state.cpp toolkit/widgets/help.h \
  "may include: nothing else of the toolkit"
plant "between two sibling toolkit folders" toolkit/views/system_info.cpp toolkit/messages/diagnostics.h \
  "toolkit/views/ may include: screen widgets"
plant "a toolkit header outside the folders" shell/desktop.cpp toolkit/drawing.h \
  "toolkit headers live in the folders of toolkit/"

# A folder that no longer states its rule fails too.
fresh
sed -i '/^\/\/ May include: /d' "$tmp/tree/platform/printer/printer.h"
if sh "$check" "$tmp/tree" > "$tmp/out" 2>&1; then
  fail "a folder without its rule passed"
else
  expect_grep "a folder without its rule" "platform/printer/" "$tmp/out"
fi
fresh
sed -i '/^\/\/ May include: /d' "$tmp/tree/toolkit/views/output_view.h"
if sh "$check" "$tmp/tree" > "$tmp/out" 2>&1; then
  fail "a toolkit folder without its rule passed"
else
  expect_grep "a toolkit folder without its rule" "toolkit/views/" "$tmp/out"
fi
finish

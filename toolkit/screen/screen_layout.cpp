/*
 * Keeps a stack of layers and stage marks, bottom first, and turns stage coordinates into terminal
 * cells. The top entry of either kind decides the current stage, while box bookkeeping looks past
 * the marks to the top layer. Each layer holds the image that was on the screen when it was
 * pushed, so popping one restores that image and drops the layers above it. A resize unwinds the
 * layers from the top down, repaints the background, and rebuilds them from the bottom up with
 * fresh images at the new offsets.
 */
#include "toolkit/screen/screen_layout.h"

#include <algorithm>
#include <vector>

#include "platform/terminal/keyboard.h"

namespace toolkit {
namespace {

using platform::ScreenColumns;
using platform::ScreenRows;

// More boxes than this on the screen at once only come from a loop that
// opens boxes without closing them: the oldest then joins the background.
constexpr std::size_t MostLayers = 16;

// Column and row count in the layer's stage, not on the terminal, so the same numbers land
// elsewhere once the stage's offset changes.
struct Box {
  int column = 0, row = 0, width = 0, height = 0;
  bool shadow = false;
};

// An entry of the stack: a layer (a box and what lies under it) or the
// mark of a stage scope.
struct Entry {
  // A mark uses only its id and stage; slot, box and image belong to layers.
  bool mark = false;
  int id = 0;
  int slot = 0;
  Stage stage;
  bool hasBox = false;
  Box box;
  platform::SavedImage under;
};

std::vector<Entry>& stack() {
  static std::vector<Entry> entries;
  return entries;
}
int nextId = 1;

// The cells of a box with its shadow (two columns to the right, one row
// below), from its top-left corner: those of the box itself, and those of
// the shadow, where only the colour is the box's.
struct Area {
  int width, height;
};
bool inBox(const Box& b, int c, int r) { return c < b.width && r < b.height; }
// Asked only for cells of the area that inBox refused. For a 10x4 box the area is 12x5, and the
// top right and bottom left pairs of cells belong to neither, so land leaves them alone.
bool inShadow(const Box& b, int c, int r) {
  return b.shadow && ((r == b.height && c >= 2) || (c >= b.width && r >= 1 && r <= b.height));
}

Area areaOf(const Box& b) { return {b.width + (b.shadow ? 2 : 0), b.height + (b.shadow ? 1 : 0)}; }

struct Lifted {
  Offset before;
  std::vector<uint8_t> cells;  // character, attribute, kept (1) per cell
};

void lift(const Entry& e, Lifted& out) {
  out.before = StageOffset(e.stage);
  if (!e.hasBox) return;
  const Area a = areaOf(e.box);
  // Zero filling marks every cell as not kept; cells off the screen stay so, and land skips them.
  out.cells.assign(static_cast<std::size_t>(a.width * a.height) * 3, 0);
  for (int r = 0; r < a.height; ++r)
    for (int c = 0; c < a.width; ++c) {
      const int x = e.box.column + c + out.before.columns, y = e.box.row + r + out.before.rows;
      if (x < 1 || y < 1 || x > platform::ScreenWidth() || y > platform::ScreenHeight()) continue;
      uint8_t* cell = out.cells.data() + static_cast<std::size_t>(r * a.width + c) * 3;
      cell[0] = platform::CellChar(x, y);
      cell[1] = platform::CellAttr(x, y);
      cell[2] = 1;
    }
}

void land(const Entry& e, const Lifted& from) {
  if (!e.hasBox || from.cells.empty()) return;
  const Offset now = StageOffset(e.stage);
  const Area a = areaOf(e.box);
  for (int r = 0; r < a.height; ++r)
    for (int c = 0; c < a.width; ++c) {
      const uint8_t* cell = from.cells.data() + static_cast<std::size_t>(r * a.width + c) * 3;
      if (!cell[2]) continue;
      const int x = e.box.column + c + now.columns, y = e.box.row + r + now.rows;
      if (inBox(e.box, c, r))
        platform::PutCell(x, y, cell[0], cell[1]);
      else if (inShadow(e.box, c, r))
        platform::PutCell(x, y, platform::CellChar(x, y), cell[1]);
    }
}

bool boxHolds(const Entry& e, const Offset& at, int x, int y) {
  if (!e.hasBox) return false;
  const int left = e.box.column + at.columns, top = e.box.row + at.rows;
  return x >= left && x < left + e.box.width && y >= top && y < top + e.box.height;
}

// The resize: every layer off, the background at the new size, every layer
// on again at its stage's new offset.
void relayout() {
  auto& entries = stack();
  std::vector<Lifted> lifted(entries.size());
  const int cursorX = platform::WhereX(), cursorY = platform::WhereY();
  int cursorLayer = -1;
  // Top down, because the cells of a lower box can only be read once the image under each box
  // above it is back. Marks keep their index, so lifted runs parallel to the stack.
  for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
    Entry& e = entries[static_cast<std::size_t>(i)];
    if (e.mark) continue;
    lift(e, lifted[static_cast<std::size_t>(i)]);
    // A box with no slot of its own (help) covers the cursor of the screen
    // it is over; that screen keeps it.
    if (cursorLayer < 0 && e.slot != 0 &&
        boxHolds(e, lifted[static_cast<std::size_t>(i)].before, cursorX, cursorY))
      cursorLayer = i;
    platform::RestoreImage(e.under);
  }
  // The old images and offsets must be done with by here: StageOffset follows the screen size, and
  // lift has recorded the old offsets.
  platform::TakeOwnScreenSize();
  if (backgroundPainter) backgroundPainter();
  // Bottom up, so each new image holds the background and the lower layers already in their new
  // places.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    if (e.mark) continue;
    platform::SaveImage(&e.under);
    land(e, lifted[i]);
  }
  int x = cursorX, y = cursorY;
  if (cursorLayer >= 0) {
    const Entry& e = entries[static_cast<std::size_t>(cursorLayer)];
    const Offset before = lifted[static_cast<std::size_t>(cursorLayer)].before, now = StageOffset(e.stage);
    x += now.columns - before.columns;
    y += now.rows - before.rows;
  }
  // The pending wrap is read before the cursor moves and set again after it, so the move cannot
  // change it.
  const bool wrap = platform::PendingWrap();
  platform::GotoXY(std::clamp(x, 1, platform::ScreenWidth()), std::clamp(y, 1, platform::ScreenHeight()));
  platform::SetPendingWrap(wrap);
}

const Entry* topEntry() {
  auto& entries = stack();
  return entries.empty() ? nullptr : &entries.back();
}

Entry* topLayer() {
  auto& entries = stack();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (!it->mark) return &*it;
  return nullptr;
}

}  // namespace

Offset StageOffset(const Stage& stage) {
  const int width = platform::ScreenWidth(), height = platform::ScreenHeight();
  switch (stage.kind) {
    case Stage::Screen: return {};
    case Stage::Centre:
      // At 120x40 this gives 20 columns and 7 rows; the maximum keeps a smaller terminal at offset
      // 0.
      return {std::max(0, (width - ScreenColumns) / 2), std::max(0, (height - ScreenRows) / 2)};
    case Stage::BarItem: {
      // Both divisions round down before the product. Item 6 of 7 at width 84 gives 6 * (12 - 11)
      // = 6, but a box whose right is 80 is held to 84 - 80 = 4.
      int spread = stage.item * (width / stage.items - ScreenColumns / stage.items);
      if (stage.right > 0) spread = std::min(spread, width - stage.right);
      return {std::max(0, spread), 0};
    }
  }
  return {};
}

Stage StageForBox(int column, int row, int width, bool shadow) {
  if (column == 0 || row == 0) return Stage::centre();
  Stage stage = CurrentStage();
  if (stage.kind == Stage::BarItem)
    stage.right = std::max(stage.right, column + width - 1 + (shadow ? 2 : 0));
  return stage;
}

Stage CurrentStage() {
  const Entry* top = topEntry();
  return top ? top->stage : Stage::screen();
}

Offset CurrentOffset() { return StageOffset(CurrentStage()); }

int StageWidth() {
  return CurrentStage().kind == Stage::Screen ? platform::ScreenWidth() : ScreenColumns;
}
// With an offset of 20 the terminal's first column is -19 here, and at width 120 its last is 100.
int StageLeftEdge() { return 1 - CurrentOffset().columns; }
int StageRightEdge() { return platform::ScreenWidth() - CurrentOffset().columns; }
int StageBottomEdge() { return platform::ScreenHeight() - CurrentOffset().rows; }

StageScope::StageScope(const Stage& stage) : id_(nextId++) {
  Entry e;
  e.mark = true;
  e.id = id_;
  e.stage = stage;
  stack().push_back(std::move(e));
}

StageScope::~StageScope() {
  auto& entries = stack();
  // Found by id, not taken from the back: layers opened in the scope may still lie above the mark,
  // and they stay.
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const Entry& e) { return e.mark && e.id == id_; });
  if (it != entries.end()) entries.erase(it);
}

void PushLayer(int slot, const Stage& stage) {
  auto& entries = stack();
  // Only layers count towards the limit, so the search surely finds one. The dropped layer's image
  // is lost, its cells stay on the screen, and its slot can no longer restore it.
  if (LayerCount() >= static_cast<int>(MostLayers))
    entries.erase(std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.mark; }));
  Entry e;
  e.id = nextId++;
  e.slot = slot;
  e.stage = stage;
  platform::SaveImage(&e.under);
  entries.push_back(std::move(e));
}

bool PopLayer(int slot) {
  auto& entries = stack();
  int at = -1;
  // The slot's topmost layer is the one taken, as a slot may be on the stack more than once.
  for (int i = static_cast<int>(entries.size()) - 1; i >= 0 && at < 0; --i)
    if (!entries[static_cast<std::size_t>(i)].mark && entries[static_cast<std::size_t>(i)].slot == slot)
      at = i;
  if (at < 0) return false;
  platform::RestoreImage(entries[static_cast<std::size_t>(at)].under);
  // The layers from it up go; the marks of scopes still open stay.
  std::vector<Entry> kept;
  // The marks are moved out before the resize destroys the entries, then put back in their old
  // order, so each open StageScope still finds its own.
  for (std::size_t i = static_cast<std::size_t>(at); i < entries.size(); ++i)
    if (entries[i].mark) kept.push_back(std::move(entries[i]));
  entries.resize(static_cast<std::size_t>(at));
  for (Entry& e : kept) entries.push_back(std::move(e));
  return true;
}

void NoteLayerBox(int column, int row, int width, int height, bool shadow) {
  Entry* top = topLayer();
  // Only the first box after a push is noted; later boxes in the same layer do not change which
  // cells a resize moves.
  if (!top || top->hasBox) return;
  top->hasBox = true;
  top->box = {column, row, width, height, shadow};
}

void ReopenTopLayer() {
  Entry* top = topLayer();
  if (!top) return;
  platform::RestoreImage(top->under);
  // The layer and its image stay on the stack; clearing this lets NoteLayerBox take the next box
  // drawn.
  top->hasBox = false;
}

void ClearLayers() {
  auto& entries = stack();
  // Nothing is restored to the screen, and the marks stay for the scopes still open.
  std::erase_if(entries, [](const Entry& e) { return !e.mark; });
}

int LayerCount() {
  const auto& entries = stack();
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.mark; }));
}

int TopLayerId() {
  const Entry* top = topLayer();
  return top ? top->id : 0;
}

void InstallLayout() { platform::screenResizeHandler = relayout; }

void GotoCell(int column, int row) {
  const Offset o = CurrentOffset();
  platform::GotoXY(column + o.columns, row + o.rows);
}

platform::Key ReadStageInput() {
  platform::Key k = platform::ReadInput();
  if (!k.isMouse()) return k;
  const Offset o = CurrentOffset();
  // Clamped before the cast, since a negative value would wrap: at offset 20, column 25 becomes 5,
  // but 15 would become 65531 instead of 0.
  k.column = static_cast<uint16_t>(std::max(0, k.column - o.columns));
  k.row = static_cast<uint16_t>(std::max(0, k.row - o.rows));
  return k;
}

}  // namespace toolkit

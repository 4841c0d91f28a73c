/*
 * Builds a tree of menu actions from a constant table and runs the handler registered under an
 * item's text. The constructor walks the table once and fills two lookups: `m_items` for an
 * action's look and state, `m_rows` for handlers and the held flag. Choosing a leaf emits
 * `ItemChosen` and then goes through `Run`, which other code can also call directly. The draw
 * predicate is asked when the pop-up opens, to grey the held items, and again in `Run`.
 */
#include "stage/StageMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <utility>
#include <vector>

namespace korvani {

namespace {

struct MenuRow {
    const char* text;
    // 1 is directly under the root. A row may be at most one level deeper than the row before it,
    // or the constructor finds no parent menu for it.
    int level;
    bool tickable;
    bool ticked;
    bool held = false;  // covers the stage or changes the event: waits while a draw runs
    // A line above the item sets it apart from its neighbour, so a hurried click cannot take it
    // for the one next to it.
    bool apart = false;
};

// Display order; an item followed by a deeper one opens a submenu.
constexpr MenuRow kItems[] = {
    {"更换主标题", 1, false, false},
    {"更换副标题", 1, false, false},
    {"奖项设置", 1, false, false, true},
    {"导入名单…", 1, false, false, true},
    {"抽奖结果", 1, false, false},
    {"查看中奖结果", 2, false, false, true},
    {"导出中奖结果", 2, false, false, true},
    {"导出为Excel…", 2, false, false, true},
    {"查看未中奖名单", 2, false, false, true},
    {"背景图控制", 1, false, false},
    {"更换背景图", 2, false, false},
    {"取消背景图", 2, false, false},
    {"选择纯色背景", 2, false, false},
    {"背景音乐控制", 1, false, false},
    {"更换背景音乐", 2, false, false},
    {"启用背景音乐", 2, true, false},
    {"禁用背景音乐", 2, true, false},
    {"字体颜色设置", 1, false, false},
    {"主标题", 2, false, false},
    {"副标题", 2, false, false},
    {"滚动及抽取结果", 2, false, false},
    {"恭喜提示", 2, false, false},
    {"中奖结果对齐方式", 1, false, false},
    {"居中", 2, true, true},
    {"左对齐", 2, true, false},
    {"右对齐", 2, true, false},
    {"最小化界面", 1, false, false},
    {"界面大小", 1, false, false},
    {"窗口", 2, true, false},
    {"全屏", 2, true, false},
    {"当前某中奖人放弃", 1, false, false, true},
    {"软件初始化", 1, false, false, true, true},
    {"退出", 1, false, false},
};

}  // namespace

StageMenu::StageMenu(QWidget* owner) : QObject(owner) {
    const QString rootText = QStringLiteral("更换");
    m_root = new QMenu(rootText, owner);
    m_root->setObjectName(rootText);
    m_root->setWindowTitle(rootText);
    // The root only carries the pop-up; it is never shown as an item.
    m_root->menuAction()->setObjectName(rootText);
    m_root->menuAction()->setVisible(false);
    m_items.insert(rootText, m_root->menuAction());

    std::vector<QMenu*> menus{m_root};  // menus[level - 1] holds the items of that level
    const size_t count = std::size(kItems);
    for (size_t i = 0; i < count; ++i) {
        const MenuRow& row = kItems[i];
        const QString text = QString::fromUtf8(row.text);
        // Cuts the path back to this row's parent: after "查看未中奖名单" (2), "背景图控制" (1) shrinks it to
        // the root alone, so the finished submenu gets no more items.
        menus.resize(static_cast<size_t>(row.level));
        QMenu* parent = menus.back();
        if (row.apart) parent->addSeparator();
        QAction* action = nullptr;
        // A row is a leaf unless the next one is deeper: "抽奖结果" (1) is followed by a 2 and becomes
        // a submenu, which gets no trigger connection.
        const bool leaf = i + 1 >= count || kItems[i + 1].level <= row.level;
        if (!leaf) {
            QMenu* submenu = parent->addMenu(text);
            submenu->setObjectName(text);
            menus.push_back(submenu);
            action = submenu->menuAction();
        } else {
            action = parent->addAction(text);
            connect(action, &QAction::triggered, this, [this, text] {
                // Emitted before `Run` decides, so listeners hear of a choice even when the item
                // is held or has no handler.
                Q_EMIT ItemChosen(text);
                Run(text);
            });
        }
        m_rows.push_back({text, leaf, row.held, {}});
        action->setObjectName(text);
        action->setCheckable(row.tickable);
        action->setChecked(row.ticked);
        m_items.insert(text, action);
    }
}

// The menus are children of the owner widget, so nothing is deleted here.
StageMenu::~StageMenu() = default;

const QStringList& StageMenu::HeldDuringDraw() {
    // Built once from the table on the first call; the returned reference stays valid afterwards.
    static const QStringList items = [] {
        QStringList held;
        for (const MenuRow& row : kItems) {
            if (row.held) held << QString::fromUtf8(row.text);
        }
        return held;
    }();
    return items;
}

const StageMenu::Row* StageMenu::FindRow(const QString& text) const {
    for (const Row& row : m_rows) {
        if (row.text == text) return &row;
    }
    return nullptr;
}

StageMenu::Row* StageMenu::FindRow(const QString& text) {
    return const_cast<Row*>(std::as_const(*this).FindRow(text));
}

// An empty handler is accepted for a leaf and clears the one it had. The root's text is refused
// too, as it has no row.
bool StageMenu::SetHandler(const QString& text, Handler handler) {
    Row* row = FindRow(text);
    if (row == nullptr || !row->leaf) return false;
    row->handler = std::move(handler);
    return true;
}

bool StageMenu::HasHandler(const QString& text) const {
    const Row* row = FindRow(text);
    return row != nullptr && row->handler != nullptr;
}

QStringList StageMenu::ItemsWithoutHandler() const {
    QStringList missing;
    for (const Row& row : m_rows) {
        if (row.leaf && !row.handler) missing << row.text;
    }
    return missing;
}

void StageMenu::SetDrawRunning(std::function<bool()> drawRunning) {
    m_drawRunning = std::move(drawRunning);
}

void StageMenu::Run(const QString& text) {
    const Row* row = FindRow(text);
    // The hold is checked again here because a draw may start while the pop-up is already open,
    // and callers can get here without it.
    if (row == nullptr || !row->handler || (row->held && Holding())) return;
    // A copy: the handler may set handlers of its own.
    const Handler handler = row->handler;
    handler();
}

void StageMenu::Popup(const QPoint& globalPos) {
    if (m_popupsBlocked) return;
    // While entries roll, nothing may cover the stage or change the event under the draw.
    if (m_drawRunning) {
        // Asked once, so all held items get the same state. This overwrites what `SetDisabled` set
        // on them earlier.
        const bool holding = Holding();
        for (const Row& row : m_rows) {
            if (row.held) SetDisabled(row.text, holding);
        }
    }
    m_root->popup(globalPos);
    Q_EMIT Shown();
}

QAction* StageMenu::Item(const QString& text) const {
    return m_items.value(text, nullptr);
}

QStringList StageMenu::Outline() const {
    // Read back from the menus themselves, so it shows the tree as the operator gets it.
    QStringList outline{QStringLiteral("0:") + m_root->menuAction()->text()};
    // The lambda takes itself as an argument so that it can recurse. Items hidden by `SetHidden`
    // are still listed.
    const auto walk = [&outline](const auto& self, const QMenu* menu, int level) -> void {
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            outline << QString::number(level) + QLatin1Char(':') + action->text();
            if (const QMenu* submenu = action->menu()) self(self, submenu, level + 1);
        }
    };
    walk(walk, m_root, 1);
    return outline;
}

bool StageMenu::IsTicked(const QString& text) const {
    const QAction* action = Item(text);
    return action != nullptr && action->isChecked();
}

void StageMenu::SetTicked(const QString& text, bool ticked) {
    QAction* action = Item(text);
    if (action == nullptr) return;
    // Ticking makes a plain item checkable first, so that the tick can show; unticking leaves it
    // checkable.
    if (ticked) action->setCheckable(true);
    action->setChecked(ticked);
}

// If `chosen` is not in `group`, the whole group ends up unticked and `chosen` itself is not
// touched.
void StageMenu::TickOne(const QStringList& group, const QString& chosen) {
    for (const QString& text : group) SetTicked(text, text == chosen);
}

void StageMenu::SetHidden(const QString& text, bool hidden) {
    if (QAction* action = Item(text)) action->setVisible(!hidden);
}

// Affects only the menu entry: `Run` does not look at the enabled state.
void StageMenu::SetDisabled(const QString& text, bool disabled) {
    if (QAction* action = Item(text)) action->setEnabled(!disabled);
}

}  // namespace korvani

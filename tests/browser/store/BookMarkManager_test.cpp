// The bookmark store against its file, which Python's plistlib writes and reads beside it.
#include "browser/store/BookMarkManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/foundation/PropertyList.h"
#include "platform/uikit/AlertView.h"
#include "tests/support/PythonPlist.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/ShownOnScreen.h"
#include "tests/support/TempHome.h"

namespace corvanella::test {
namespace {

std::vector<std::string> folderNames() {
    std::vector<std::string> names;
    for (const auto& folder : *BookMarkManager::sharedManager().bookMarkFolderItemsArray())
        names.push_back(folder->name() + ":" + std::to_string(folder->indentationLevel()));
    return names;
}

// The store as the program starts it in the case's home, with nothing an earlier case left on the
// screen: the manager and the alerts live as long as the process.
BookMarkManager& storeStartedIn(const TempHome&) {
    closeShownOverlays();
    auto& store = BookMarkManager::sharedManager();
    store.resetForTesting();
    return store;
}

std::shared_ptr<BookMarkFolderItem> folderAt(const BookMarkList& list, std::size_t index) {
    return std::dynamic_pointer_cast<BookMarkFolderItem>(list.at(index));
}

TEST(BookMarkManager, ReadsWhatPythonWritesAndWritesWhatPythonReads) {
    TempHome home;
    ASSERT_EQ(runPython(home.settings(), R"(
tree = [
  {"isFolder": True, "name": "A", "bookMarkItemsArray": [
     {"isFolder": True, "name": "B", "bookMarkItemsArray": []},
     {"isFolder": False, "name": "<b>Page</b>", "link": "http://a.test/?q=1&r=2"}]},
  {"name": "no flag", "link": "http://b.test/"},
  "not a dictionary",
  {"isFolder": True, "name": "C"},
  {"isFolder": False}]
plistlib.dump(tree, open("bookmarks.plist", "wb"))
print("ok")
)"),
              "ok\n");
    auto& store = storeStartedIn(home);
    const auto& top = *store.bookMarkItemsArray();
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"A:1", "B:2", "C:1"}));
    const auto a = folderAt(top, 0);
    ASSERT_TRUE(a);
    EXPECT_FALSE(top[1]->isFolder());
    EXPECT_EQ(top[1]->name(), "no flag");
    const auto& page = static_cast<BookMarkItem&>(*a->bookMarkItemsArray()->at(1));
    EXPECT_EQ(page.name(), "<b>Page</b>");
    EXPECT_EQ(page.link(), "http://a.test/?q=1&r=2");
    EXPECT_EQ(page.parentFolder(), a);
    EXPECT_EQ(folderAt(*a->bookMarkItemsArray(), 0)->parentFolder(), a);

    // A new folder inside A follows A among the folders, and B in A's list.
    EXPECT_FALSE(store.createFolder(std::make_shared<BookMarkFolderItem>(), "", a));
    ASSERT_TRUE(store.createFolder(std::make_shared<BookMarkFolderItem>(), "D", a));
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"A:1", "D:2", "B:2", "C:1"}));
    store.savePlistsToDisk();
    EXPECT_EQ(runPython(home.settings(), R"(
tree = plistlib.load(open("bookmarks.plist", "rb"))
print(json.dumps(tree, sort_keys=True))
)"),
              R"([{"bookMarkItemsArray": [{"isFolder": true, "name": "B"}, {"isFolder": false, )"
              R"("link": "http://a.test/?q=1&r=2", "name": "<b>Page</b>"}, {"isFolder": true, )"
              R"("name": "D"}], "isFolder": true, "name": "A"}, {"isFolder": false, "link": )"
              R"("http://b.test/", "name": "no flag"}, {"isFolder": true, "name": "C"}, )"
              R"({"isFolder": false}])"
              "\n");
    store.loadPlistsFromDisk();
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"A:1", "B:2", "D:2", "C:1"}));

    // Deleting A takes A, B and D with it.
    EXPECT_FALSE(store.deleteItem(*store.bookMarkItemsArray(), 9));
    ASSERT_TRUE(store.deleteItem(*store.bookMarkItemsArray(), 0));
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"C:1"}));
    EXPECT_EQ(store.bookMarkItemsArray()->size(), 3u);
}

TEST(BookMarkManager, EditsFollowTheirRules) {
    TempHome home;
    auto& store = storeStartedIn(home);
    ASSERT_TRUE(store.bookMarkItemsArray()->empty());
    auto f = std::make_shared<BookMarkFolderItem>();
    ASSERT_TRUE(store.createFolder(f, "F", nullptr));
    auto item = std::make_shared<BookMarkItem>();
    store.addBookMark(item, "", "http://x.test/", nullptr);
    EXPECT_EQ(item->name(), "");  // added with the name it was given, even empty
    store.addLinkToBookMarksLinkTitle("http://y.test/", "Y");

    // Changing: empty texts keep the old values; another folder moves it to its end.
    store.changeBookMark(item, "X", "", f);
    EXPECT_EQ(item->name(), "X");
    EXPECT_EQ(item->link(), "http://x.test/");
    EXPECT_EQ(item->parentFolder(), f);
    ASSERT_EQ(f->bookMarkItemsArray()->size(), 1u);
    EXPECT_EQ(store.bookMarkItemsArray()->size(), 2u);
    store.changeBookMark(item, "", "http://z.test/", f);
    EXPECT_EQ(f->bookMarkItemsArray()->size(), 1u);
    EXPECT_EQ(item->link(), "http://z.test/");

    store.renameFolder(*f, "");
    EXPECT_EQ(f->name(), "F");
    store.moveItem(*store.bookMarkItemsArray(), 1, 0);
    EXPECT_EQ(store.bookMarkItemsArray()->front()->name(), "Y");
    store.moveItem(*store.bookMarkItemsArray(), 0, 7);
    EXPECT_EQ(store.bookMarkItemsArray()->front()->name(), "Y");
}

TEST(BookMarkManager, SavesOnlyChangesAndKeepsWhatAFailedOrDamagedFileHeld) {
    TempHome home;
    const auto file = home.settings() / "bookmarks.plist";
    home.writeFile("Library/Settings/bookmarks.plist", "<plist><array><dict>");
    auto& store = storeStartedIn(home);
    EXPECT_TRUE(store.bookMarkItemsArray()->empty());
    // The damaged file is kept aside for whoever can mend it, out of the next save's way.
    EXPECT_FALSE(std::filesystem::exists(file));
    const auto aside = home.settings() / "bookmarks (unreadable).plist";
    EXPECT_EQ(TempHome::readFile(aside), "<plist><array><dict>");

    // A write that fails keeps the change for the next save.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "in the way");
    store.addLinkToBookMarksLinkTitle("http://a.test/", "A");
    store.savePlistsToDisk();
    EXPECT_TRUE(store.canSavePlistFlag());
    std::filesystem::remove_all(file);
    store.savePlistsToDisk();
    EXPECT_FALSE(store.canSavePlistFlag());
    EXPECT_EQ(runPython(home.settings(), "print(plistlib.load(open('bookmarks.plist','rb')))"),
              "[{'isFolder': False, 'link': 'http://a.test/', 'name': 'A'}]\n");
    EXPECT_EQ(TempHome::readFile(aside), "<plist><array><dict>");

    // A page's title with control characters: the file stays one that any reader accepts.
    store.addLinkToBookMarksLinkTitle("http://b.test/",
                                      "B\x01"
                                      "ell\x1F\r");
    store.savePlistsToDisk();
    EXPECT_EQ(runPython(home.settings(),
                        "print(json.dumps(plistlib.load(open('bookmarks.plist','rb'))[1]))"),
              "{\"isFolder\": false, \"link\": \"http://b.test/\", \"name\": \"B ell \\r\"}\n");

    // A second save without a change writes nothing.
    std::filesystem::remove(file);
    store.savePlistsToDisk();
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The tree in the file, as "name" for a bookmark and "name[children]" for a folder.
std::string treeOnDisk(const TempHome& home) {
    const auto top =
        platform::fnd::readArrayFromFile((home.settings() / "bookmarks.plist").string());
    if (!top) return "(no file)";
    const std::function<std::string(const platform::fnd::Value::Array&)> tree =
        [&](const platform::fnd::Value::Array& items) {
            std::string text;
            for (const auto& item : items) {
                if (!text.empty()) text += ",";
                text += item["name"].stringValue();
                if (!item["isFolder"].boolValue()) continue;
                const auto* children = item["bookMarkItemsArray"].array();
                text += "[" + (children ? tree(*children) : std::string()) + "]";
            }
            return text;
        };
    return tree(*top);
}

// A crash or a kill right after an edit loses nothing: each is in the file when it returns.
TEST(BookMarkManager, EveryEditIsOnDiskWhenItReturns) {
    TempHome home;
    auto& store = storeStartedIn(home);
    auto& top = *store.bookMarkItemsArray();
    const auto trips = std::make_shared<BookMarkFolderItem>();
    const auto page = std::make_shared<BookMarkItem>();
    const struct {
        const char* edit;
        std::function<void()> make;
        std::string onDisk;
    } edits[] = {
        {"add", [&] { store.addBookMark(page, "Harbour", "http://h.test/", nullptr); }, "Harbour"},
        {"from the browser", [&] { store.addLinkToBookMarksLinkTitle("http://b.test/", "Boats"); },
         "Harbour,Boats"},
        {"new folder", [&] { store.createFolder(trips, "Trips", nullptr); },
         "Harbour,Boats,Trips[]"},
        {"rename folder", [&] { store.renameFolder(*trips, "Journeys"); },
         "Harbour,Boats,Journeys[]"},
        {"change and move", [&] { store.changeBookMark(page, "Port", "", trips); },
         "Boats,Journeys[Port]"},
        {"reorder", [&] { store.moveItem(top, 1, 0); }, "Journeys[Port],Boats"},
        {"delete", [&] { store.deleteItem(top, 0); }, "Boats"},
    };
    for (const auto& edit : edits) {
        edit.make();
        EXPECT_EQ(treeOnDisk(home), edit.onDisk) << edit.edit;
        EXPECT_FALSE(store.canSavePlistFlag()) << edit.edit;
    }
}

// With the disk full the user is told, once while the writes keep failing; the changes wait
// in the store and the first write that succeeds takes them all.
TEST(BookMarkManager, AFailedWriteSaysSoOnTheScreenAndTheNextChangeTriesAgain) {
    TempHome home;
    auto& store = storeStartedIn(home);
    store.addLinkToBookMarksLinkTitle("http://a.test/", "A");
    const auto before = TempHome::readFile(home.settings() / "bookmarks.plist");
    {
        const ScopedFileSizeLimit fullDisk(before.size());
        store.addLinkToBookMarksLinkTitle("http://b.test/", "B");
        const auto alert = platform::ui::AlertView::visibleAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "Not Saved");
        EXPECT_EQ(alert->message(),
                  "Your bookmarks could not be saved: File too large.\nAnother try is made with "
                  "the next change.");
        store.addLinkToBookMarksLinkTitle("http://c.test/", "C");
        store.savePlistsToDisk();  // as at quit
        EXPECT_EQ(platform::ui::AlertView::shownAlerts().size(), 1u);
        EXPECT_TRUE(store.canSavePlistFlag());
        EXPECT_EQ(TempHome::readFile(home.settings() / "bookmarks.plist"), before);
        alert->dismissWithClickedButtonIndexAnimated(0, false);
    }
    store.addLinkToBookMarksLinkTitle("http://d.test/", "D");
    EXPECT_EQ(treeOnDisk(home), "A,B,C,D");
    EXPECT_EQ(platform::ui::AlertView::shownAlerts().size(), 0u);
    // A later run of failures is told again.
    const ScopedFileSizeLimit fullAgain(10);
    store.addLinkToBookMarksLinkTitle("http://e.test/", "E");
    EXPECT_EQ(platform::ui::AlertView::shownAlerts().size(), 1u);
}

}  // namespace
}  // namespace corvanella::test

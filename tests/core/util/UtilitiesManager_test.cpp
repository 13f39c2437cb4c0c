/*
 * Covers the UtilitiesManager singleton and its static helpers through tables and small scenes.
 * The restricted website list is state held in the shared instance for the whole process, so cases
 * that change it use a fixture that calls resetForTesting when done. solidPng encodes in-memory
 * PNG images of a chosen size for the scaling cases. TabletDevice switches the device idiom only
 * while it is alive, and TempHome supplies a documents folder for the backup case.
 */
#include "core/util/UtilitiesManager.h"

#include <gtest/gtest.h>
#include <png.h>

#include <thread>

#include "platform/foundation/FileManager.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/StretchableImage.h"
#include "platform/uikit/TableView.h"
#include "tests/support/ChosenDevice.h"
#include "tests/support/TempHome.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Uses libpng's simplified API, with every channel of every pixel set to 200. The first write is
// given a null buffer and only reports the size needed; the second writes into a buffer of that
// size, and the resize keeps just the bytes actually written.
std::shared_ptr<ui::Image> solidPng(unsigned width, unsigned height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // Four bytes per RGBA pixel; widening to size_t first keeps the product out of unsigned
    // arithmetic. For example, 1000x333 needs 1,332,000 bytes.
    const std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4, 200);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<std::uint8_t> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    bytes.resize(size);
    return ui::Image::imageWithData(std::move(bytes));
}

// Four threads may all make the first call at once; each must record the same address that a later
// call on this thread returns.
TEST(UtilitiesManager, TheSharedInstanceIsMadeOnceEvenWhenFirstAskedFromSeveralThreads) {
    std::vector<UtilitiesManager*> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &UtilitiesManager::sharedInstance(); });
    for (auto& t : threads) t.join();
    for (auto* instance : seen) EXPECT_EQ(instance, &UtilitiesManager::sharedInstance());
}

TEST(UtilitiesManager, TheSystemVersionFlagsFollowANumericComparison) {
    const auto& utilities = UtilitiesManager::sharedInstance();
    // The stand-in reports system version 9.0.
    EXPECT_TRUE(utilities.isIOS_4());
    EXPECT_TRUE(utilities.isIOS_7());
    EXPECT_TRUE(utilities.isIOS_9());
    EXPECT_FALSE(utilities.is_iPad());
    // Components compare as numbers against 9.0: 9.0 and 8.4.1 pass, while 9.0.1 and 10.0 do not.
    EXPECT_TRUE(UtilitiesManager::isCurrentOSVersionLastestOrEqualTo("9.0"));
    EXPECT_TRUE(UtilitiesManager::isCurrentOSVersionLastestOrEqualTo("8.4.1"));
    EXPECT_FALSE(UtilitiesManager::isCurrentOSVersionLastestOrEqualTo("9.0.1"));
    EXPECT_FALSE(UtilitiesManager::isCurrentOSVersionLastestOrEqualTo("10.0"));
}

TEST(UtilitiesManager, TheTabletFlagIsTheDevicesIdiom) {
    auto& utilities = UtilitiesManager::sharedInstance();
    EXPECT_FALSE(utilities.is_iPad());
    {
        // is_iPad follows the device on each call rather than being cached, since it flips while
        // tablet lives and flips back after.
        const test::TabletDevice tablet;
        EXPECT_TRUE(utilities.is_iPad());
    }
    EXPECT_FALSE(utilities.is_iPad());
}

TEST(UtilitiesManager, SharedImagesComeFromTheResourcesAndStretchOnlyInTheMiddle) {
    const auto& utilities = UtilitiesManager::sharedInstance();
    EXPECT_EQ(utilities.cellSelectedImage()->name(), "IsSelected.png");
    EXPECT_EQ(utilities.cellUnSelectedImage()->name(), "NotSelected.png");
    EXPECT_EQ(utilities.blueAddButtonImage()->name(), "blue_plus.png");
    EXPECT_EQ(utilities.blueAddPressedImage()->name(), "blue_plus_pressed.png");
    // Each header image has caps at half its size, rounded down, so only the middle stretches. For
    // example, a 31x31 image gets 31 / 2 = 15.
    for (const auto& image :
         {utilities.tableHeaderButtonNormalImage(), utilities.tableHeaderButtonPressedImage(),
          utilities.tableHeaderButtonDisabledImage()}) {
        ASSERT_TRUE(image);
        EXPECT_EQ(image->leftCapWidth(), long(image->size().width) / 2);
        EXPECT_EQ(image->topCapHeight(), long(image->size().height) / 2);
    }
    EXPECT_EQ(utilities.tableHeaderButtonNormalImage()->size(), (ui::Size{31, 31}));
    EXPECT_EQ(utilities.tableHeaderButtonNormalImage()->leftCapWidth(), 15);
}

TEST(UtilitiesManager, TheRestrictedListStartsWithItsBuiltInEntriesAlone) {
    // Before any list is received there are exactly three built-in entries. Each ends in a slash
    // and is found by checkPath inside a URL built around it.
    const auto paths = UtilitiesManager::sharedInstance().pathsArray();
    ASSERT_EQ(paths.size(), 3u);
    for (const auto& entry : paths) {
        EXPECT_TRUE(entry.ends_with("/")) << entry;
        EXPECT_TRUE(UtilitiesManager::sharedInstance().checkPath("http://" + entry + "watch"));
    }
}

// The list lives as long as the process: a case that receives one puts the built-in entries
// back for the cases after it.
class ReceivedRestrictedList : public ::testing::Test {
  protected:
    // Runs after every case, a failed one included, so the next case again sees the built-in
    // entries alone.
    ~ReceivedRestrictedList() override { utilities.resetForTesting(); }
    UtilitiesManager& utilities = UtilitiesManager::sharedInstance();
};

TEST_F(ReceivedRestrictedList, FollowsTheBuiltInEntriesAndAnEmptyOneKeepsIt) {
    const auto builtIn = utilities.pathsArray();
    // A received list is appended after the built-in entries rather than replacing them.
    utilities.setRestrictedWebsitesArrayWithArray(
        std::vector<std::string>{"blocked.test/", "other.test/"});
    auto expected = builtIn;
    expected.insert(expected.end(), {"blocked.test/", "other.test/"});
    EXPECT_EQ(utilities.pathsArray(), expected);

    // An empty list and nullopt both leave the last received entries in place.
    utilities.setRestrictedWebsitesArrayWithArray(std::vector<std::string>{});
    utilities.setRestrictedWebsitesArrayWithArray(std::nullopt);
    EXPECT_EQ(utilities.pathsArray(), expected);

    // A non-empty list replaces the earlier received entries instead of adding to them.
    utilities.setRestrictedWebsitesArrayWithArray(std::vector<std::string>{"third.test/"});
    expected = builtIn;
    expected.push_back("third.test/");
    EXPECT_EQ(utilities.pathsArray(), expected);
}

TEST_F(ReceivedRestrictedList, CheckPathIsAPlainSubstringTestWithRegardToCase) {
    utilities.setRestrictedWebsitesArrayWithArray(std::vector<std::string>{"blocked.test/"});
    // An empty or missing path counts as restricted.
    EXPECT_TRUE(utilities.checkPath(""));
    EXPECT_TRUE(utilities.checkPath(std::nullopt));
    EXPECT_TRUE(utilities.checkPath("http://www.blocked.test/page"));
    // An entry matches anywhere in the text, even inside another site's query.
    EXPECT_TRUE(utilities.checkPath("http://elsewhere.test/?u=blocked.test/x"));
    // Case matters, so the upper-case host is not restricted.
    EXPECT_FALSE(utilities.checkPath("http://BLOCKED.TEST/page"));
    // The entry's trailing slash must be present, so the bare host does not match.
    EXPECT_FALSE(utilities.checkPath("http://blocked.test"));
    EXPECT_FALSE(utilities.checkPath("http://open.test/"));
}

TEST(UtilitiesManager, URLFixUpTable) {
    // Only a lower-case "newtab:" at the very start is dropped. The host is turned into its ASCII
    // form, and non-ASCII characters, spaces and angle brackets in the path are percent-escaped as
    // UTF-8. nullopt stays nullopt and empty text stays empty.
    const struct {
        std::optional<std::string> given;
        std::optional<std::string> expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"http://example.com/a?b=c#d", "http://example.com/a?b=c#d"},
        {"newtab:http://example.com/x", "http://example.com/x"},
        {"http://example.com/newtab:x", "http://example.com/newtab:x"},
        {"NEWTAB:http://example.com/x", "NEWTAB:http://example.com/x"},
        {"http://bücher.example/straße", "http://xn--bcher-kva.example/stra%C3%9Fe"},
        {"http://example.com/a b", "http://example.com/a%20b"},
        {"http://example.com/ä b", "http://example.com/%C3%A4%20b"},
        {"newtab:http://example.com/<x>", "http://example.com/%3Cx%3E"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UtilitiesManager::fixAndEscapeURLByReplacingRFC3875PercentEscapes(c.given),
                  c.expected)
            << c.given.value_or("(none)");
}

TEST(UtilitiesManager, QueryEscapingTable) {
    // &amp; is first unfolded to &. Then &, spaces, "+", quotes, angle brackets and marks such as
    // # ! @ are escaped, while = ? / : ; are left alone. An existing % is escaped again, so a%26b
    // gives a%2526b, and one unfolding of &amp;amp; leaves %26amp;.
    const struct {
        std::string given;
        std::string expected;
    } cases[] = {
        {"a&amp;b c+d", "a%26b%20c%2Bd"},
        {"tom & jerry", "tom%20%26%20jerry"},
        {"C# !important @home", "C%23%20%21important%20%40home"},
        {"k=v?x/y:z;w", "k=v?x/y:z;w"},
        {"\"quoted\" <tag>", "%22quoted%22%20%3Ctag%3E"},
        {"grüße", "gr%C3%BC%C3%9Fe"},
        {"100% sure", "100%25%20sure"},
        {"a%26b", "a%2526b"},
        {"&amp;amp;", "%26amp;"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UtilitiesManager::prepareStringForHTTPQuery(c.given), c.expected) << c.given;
}

TEST(UtilitiesManager, ScalingKeepsTheShapeAndChoosesTheSideByTheShapeAlone) {
    // An image wider than tall is scaled to maxWidth; otherwise the height is scaled to maxHeight.
    // The other side follows the ratio and is rounded: 1000x333 into 300 gives 333 * 0.3 = 99.9,
    // so the height becomes 100.
    const struct {
        unsigned width, height;
        double maxWidth, maxHeight;
        ui::Size expected;
    } cases[] = {
        {1000, 500, 300, 300, {300, 150}},
        {500, 1000, 300, 300, {150, 300}},
        {400, 400, 200, 300, {300, 300}},   // square: the height decides, even past the width
        {1000, 333, 300, 300, {300, 100}},  // 99.9 pixels round up
    };
    for (const auto& c : cases) {
        const auto scaled = UtilitiesManager::scaleImageMaxWidthMaxHeight(
            solidPng(c.width, c.height), c.maxWidth, c.maxHeight);
        ASSERT_TRUE(scaled) << c.width << "x" << c.height;
        EXPECT_EQ(scaled->size(), c.expected) << c.width << "x" << c.height;
    }
}

TEST(UtilitiesManager, AnImageThatFitsIsAnsweredItself) {
    const auto image = solidPng(200, 100);
    // An image within both limits, even exactly at them, comes back as the very same pointer.
    EXPECT_EQ(UtilitiesManager::scaleImageMaxWidthMaxHeight(image, 300, 300), image);
    EXPECT_EQ(UtilitiesManager::scaleImageMaxWidthMaxHeight(image, 200, 100), image);
    // A null image gives null back.
    EXPECT_EQ(UtilitiesManager::scaleImageMaxWidthMaxHeight(nullptr, 200, 100), nullptr);
}

TEST(UtilitiesManager, TheBackupMarkReplacesTheOlderAttribute) {
    test::TempHome home;
    const std::string folder = home.documents().string();
    const std::vector<std::uint8_t> one{1};
    // The older attribute is set first so that the call can be seen to remove it.
    ASSERT_TRUE(fnd::FileManager::setExtendedAttribute(folder, "com.apple.MobileBackup", one));

    const auto url = fnd::URL::fileURLWithPath(folder);
    // Passing false marks the folder as excluded from backup and drops the older attribute.
    EXPECT_TRUE(UtilitiesManager::setBackupAttributeToItemAtURLBackup(url, false));
    EXPECT_TRUE(fnd::FileManager::isExcludedFromBackup(folder));
    EXPECT_FALSE(fnd::FileManager::extendedAttribute(folder, "com.apple.MobileBackup"));

    // Passing true clears the exclusion again.
    EXPECT_TRUE(UtilitiesManager::setBackupAttributeToItemAtURLBackup(url, true));
    EXPECT_FALSE(fnd::FileManager::isExcludedFromBackup(folder));

    // A missing item and a URL that is not a file URL both give false.
    EXPECT_FALSE(UtilitiesManager::setBackupAttributeToItemAtURLBackup(
        fnd::URL::fileURLWithPath(folder + "/missing"), false));
    EXPECT_FALSE(UtilitiesManager::setBackupAttributeToItemAtURLBackup(
        *fnd::URL::fromString("http://example.com" + folder), false));
}

TEST(UtilitiesManager, VersionAndStoreLink) {
    EXPECT_FALSE(UtilitiesManager::currentAppVersionString().empty());
    const auto link = UtilitiesManager::createAppStoreLinkForAppID("123456789");
    EXPECT_TRUE(link.starts_with("https://")) << link;
    EXPECT_TRUE(link.ends_with("/id123456789")) << link;
    // An id with slashes, dots and a question mark must still yield a link that parses as a URL.
    EXPECT_TRUE(fnd::URL::fromString(UtilitiesManager::createAppStoreLinkForAppID("1/../x?y")));
}

// The class asked for; FolderOutlineCell below lets the lookup be seen to accept a subclass.
class OutlineCell : public ui::TableViewCell {
  public:
    using TableViewCell::TableViewCell;
};
class FolderOutlineCell : public OutlineCell {
  public:
    using OutlineCell::OutlineCell;
};

TEST(UtilitiesManager, ACellComesFromItsInterfaceFileBySubclassAndIdentifier) {
    // The interface file yields a plain cell first and a FolderOutlineCell second, both with
    // identifier Outline. Only the second is an OutlineCell, so the lookup has to pass over the
    // first and match by class as well as identifier.
    ui::Nib::registerFactory("OutlineCell", [](platform::fnd::Object*) -> ui::Nib::Objects {
        return {std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Outline"),
                std::make_shared<FolderOutlineCell>(ui::TableViewCellStyle::Default, "Outline")};
    });
    const auto cell =
        UtilitiesManager::createNewCellFromNibWithIdentifierAndNibNamedWithClass<OutlineCell>(
            "Outline", "OutlineCell");
    EXPECT_TRUE(std::dynamic_pointer_cast<FolderOutlineCell>(cell));
    // No object carries the identifier Other, so nothing is returned.
    EXPECT_FALSE(
        UtilitiesManager::createNewCellFromNibWithIdentifierAndNibNamedWithClass<OutlineCell>(
            "Other", "OutlineCell"));
}

TEST(UtilitiesManager, TheBlueAddButtonSendsItsActionOnTouchUpInside) {
    auto& utilities = UtilitiesManager::sharedInstance();
    int taps = 0;
    const auto button = utilities.createBlueAddAccessoryButtonWithTargetSelector(
        this, [&](ui::Control&) { ++taps; });
    // The button is 29x29 at the origin and uses the shared normal and pressed images as its
    // backgrounds.
    EXPECT_EQ(button->frame(), (ui::Rect{{0, 0}, {29, 29}}));
    EXPECT_EQ(button->backgroundImageForState(ui::kControlStateNormal),
              utilities.blueAddButtonImage());
    EXPECT_EQ(button->backgroundImageForState(ui::kControlStateHighlighted),
              utilities.blueAddPressedImage());
    EXPECT_TRUE(button->simulateTap());
    EXPECT_EQ(taps, 1);
}

TEST(UtilitiesManager, TheGreyBackgroundLiesJustAboveTheTable) {
    const auto table = std::make_shared<ui::TableView>(ui::Rect{{0, 0}, {320, 400}});
    UtilitiesManager::sharedInstance().addGreyBackgroundToTableView(*table);
    ASSERT_FALSE(table->subviews().empty());
    const auto grey = table->subviews().back();
    // The grey view sits one table height above the table's origin: y = -400 for a 400-point
    // table.
    EXPECT_EQ(grey->frame(), (ui::Rect{{0, -400}, {320, 400}}));
    // The red component is 224/255.
    EXPECT_EQ(grey->backgroundColor()->red, 224 / 255.0);
    EXPECT_EQ(grey->autoresizingMask(), ui::kViewAutoresizingFlexibleWidth);
    // Its flexible width makes it follow the table as the width goes from 320 to 480.
    table->setFrame(ui::Rect{{0, 0}, {480, 400}});
    EXPECT_EQ(grey->frame().width(), 480);
}

TEST(UtilitiesManager, HidingTheSearchBarScrollsOnlyATableAboveIt) {
    ui::TableView table(ui::Rect{{0, 0}, {320, 400}});
    table.setContentSize({320, 2000});
    UtilitiesManager::hideSearchBarForTableView2(table);
    // A table resting at the top is scrolled to offset 44.
    EXPECT_EQ(table.contentOffset(), (ui::Point{0, 44}));
    table.setContentOffset({0, 300});
    UtilitiesManager::hideSearchBarForTableView2(table);
    // A table already scrolled further, to 300, is left where it is.
    EXPECT_EQ(table.contentOffset(), (ui::Point{0, 300}));
}

}  // namespace
}  // namespace corvanella

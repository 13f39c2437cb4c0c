/*
 * Exercises text fields, buttons, value controls, indicators, a scroll view and a text view
 * against a fixture window. Text fields share one FieldLog delegate that records each editing
 * callback as a string, so tests can compare the exact order of begin, end and change calls. The
 * value controls share one counter, which shows that simulated finger input fires value-changed
 * events and setters do not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ProgressView.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/Window.h"

namespace platform::ui {
namespace {

using Log = std::vector<std::string>;

// Logs each callback under the field's placeholder. It refuses to end editing on an empty field
// while keepEditingWhileEmpty is set, rejects a typed slash, and resigns the field on return.
class FieldLog : public TextFieldDelegate {
  public:
    bool textFieldShouldBeginEditing(TextField&) override { return true; }
    void textFieldDidBeginEditing(TextField& f) override {
        log.push_back("begin " + f.placeholder());
    }
    bool textFieldShouldEndEditing(TextField& f) override {
        return !(keepEditingWhileEmpty && f.text().empty());
    }
    void textFieldDidEndEditing(TextField& f) override { log.push_back("end " + f.placeholder()); }
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, TextRange range,
                                                                 const std::string& s) override {
        // The range is logged as location+length in characters, so "change 1+0 'é'" is an
        // insertion at offset 1.
        log.push_back("change " + std::to_string(range.location) + "+" +
                      std::to_string(range.length) + " '" + s + "'");
        return s != "/";  // names have no slash
    }
    bool textFieldShouldReturn(TextField& f) override {
        f.resignFirstResponder();
        return true;
    }

    bool keepEditingWhileEmpty = false;
    Log log;
};

class ControlsTest : public ::testing::Test {
  protected:
    // Fields added to this window can become first responder; the first test shows that a field in
    // no window is refused.
    ControlsTest() { window->makeKeyAndVisible(); }

    std::shared_ptr<TextField> addField(std::string name) {
        // Each new field sits 40 points below the previous one, using the current subview count as
        // its row, so the second field starts at y 40.
        auto field = std::make_shared<TextField>(
            Rect{{0, 40 * double(window->subviews().size())}, {200, 30}});
        field->setPlaceholder(std::move(name));
        field->setDelegate(&delegate);
        window->addSubview(field);
        return field;
    }

    FieldLog delegate;
    std::shared_ptr<Window> window = std::make_shared<Window>();
};

TEST_F(ControlsTest, AWindowHasOneFirstResponderAtATime) {
    auto name = addField("name");
    auto address = addField("address");
    EXPECT_TRUE(name->simulateTap()) << "a tap in the field begins editing";
    EXPECT_TRUE(name->editing());
    // Moving first responder to address first ends editing in name, which gives the end-then-begin
    // order the log checks.
    EXPECT_TRUE(address->becomeFirstResponder());
    EXPECT_FALSE(name->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), address);
    EXPECT_EQ(delegate.log, (Log{"begin name", "end name", "begin address"}));

    delegate.keepEditingWhileEmpty = true;
    // address is still empty, so its delegate refuses to end editing and name cannot take over.
    EXPECT_FALSE(name->becomeFirstResponder()) << "the current one refuses to resign";
    EXPECT_TRUE(address->isFirstResponder());

    auto loose = std::make_shared<TextField>();
    EXPECT_FALSE(loose->becomeFirstResponder()) << "in no window";
}

TEST_F(ControlsTest, TypingGoesThroughTheDelegateOneCharacterAtATime) {
    auto name = addField("name");
    EXPECT_FALSE(name->simulateTyping("x")) << "not editing";
    name->becomeFirstResponder();
    delegate.log.clear();
    // The slash is offered at location 1 and rejected, so é is also offered at location 1 and the
    // text ends as "aé".
    EXPECT_TRUE(name->simulateTyping("a/é"));
    EXPECT_EQ(name->text(), "aé");
    EXPECT_EQ(delegate.log, (Log{"change 0+0 'a'", "change 1+0 '/'", "change 1+0 'é'"}));
    EXPECT_TRUE(name->simulateBackspace());
    EXPECT_EQ(name->text(), "a") << "a character, not a byte";
    EXPECT_TRUE(name->simulateReturnKey());
    EXPECT_FALSE(name->editing());
}

TEST_F(ControlsTest, TheClearButtonShowsByItsModeAndOnlyOverText) {
    auto field = addField("f");
    field->setText("abc");
    EXPECT_FALSE(field->simulateClearButtonTap()) << "never shown by default";
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    EXPECT_FALSE(field->simulateClearButtonTap());
    field->becomeFirstResponder();
    // The clear button works only while editing and only over text; after clearing, the empty
    // field shows none, so the next tap fails.
    EXPECT_TRUE(field->simulateClearButtonTap());
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->simulateClearButtonTap());
}

TEST_F(ControlsTest, AButtonTapSendsItsActionsWhileEnabledAndUncovered) {
    auto button = Button::buttonWithType(ButtonType::System);
    button->setFrame({{0, 0}, {100, 44}});
    window->addSubview(button);
    Log actions;
    button->addTargetActionForControlEvents(
        this, [&](Control&) { actions.push_back("up"); }, kControlEventTouchUpInside);
    button->addTargetActionForControlEvents(
        &actions, [&](Control&) { actions.push_back("down"); }, kControlEventTouchDown);
    EXPECT_TRUE(button->simulateTap());
    // Touch-down fires before touch-up-inside, and the button is no longer highlighted once the
    // tap ends.
    EXPECT_EQ(actions, (Log{"down", "up"}));
    EXPECT_FALSE(button->highlighted());

    button->setEnabled(false);
    EXPECT_FALSE(button->simulateTap());
    button->setEnabled(true);
    auto cover = std::make_shared<View>(Rect{{0, 0}, {320, 100}});
    window->addSubview(cover);
    EXPECT_FALSE(button->simulateTap()) << "the view in front takes the touch";
    cover->removeFromSuperview();

    // Removing by target drops only the action registered with this. The touch-down action
    // registered with &actions stays, so the next tap logs just "down".
    button->removeTargetActionForControlEvents(this, kControlEventAllEvents);
    actions.clear();
    button->simulateTap();
    EXPECT_EQ(actions, (Log{"down"}));
}

TEST_F(ControlsTest, AButtonShowsItsStatesTitleOrElseTheNormalOne) {
    Button button;
    button.setTitleForState("Pause", kControlStateNormal);
    button.setTitleForState("Resume", kControlStateSelected);
    EXPECT_EQ(button.currentTitle(), "Pause");
    button.setSelected(true);
    EXPECT_EQ(button.currentTitle(), "Resume");
    EXPECT_EQ(button.titleLabel()->text(), "Resume");
    button.setHighlighted(true);
    EXPECT_EQ(button.currentTitle(), "Pause") << "selected and highlighted has no title of its own";
    button.setTitleForState(std::nullopt, kControlStateNormal);
    EXPECT_EQ(button.titleForState(kControlStateNormal), std::nullopt);
}

TEST_F(ControlsTest, ValueControlsReportOnlyAFingersChanges) {
    int changes = 0;
    const auto count = [&](Control&) { ++changes; };

    auto toggle = std::make_shared<Switch>(Rect{{0, 0}, {51, 31}});
    // The count lambda is shared, so changes is the sum over the switch, slider and segments
    // below.
    toggle->addTargetActionForControlEvents(nullptr, count, kControlEventValueChanged);
    // Setters fire no event; the tap that toggles the switch back off is the first change.
    toggle->setOn(true);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(toggle->simulateTap());
    EXPECT_FALSE(toggle->on());

    Slider slider;
    slider.addTargetActionForControlEvents(nullptr, count, kControlEventValueChanged);
    slider.setMaximumValue(10);
    // setValue clamps 12 to the maximum 10 without an event. Sliding to -3 clamps to 0 and fires
    // the second change.
    slider.setValue(12);
    EXPECT_EQ(slider.value(), 10);
    EXPECT_TRUE(slider.simulateSlideToValue(-3));
    EXPECT_EQ(slider.value(), 0);

    SegmentedControl segments({"Name", "Date", "Size"});
    segments.addTargetActionForControlEvents(nullptr, count, kControlEventValueChanged);
    segments.setSelectedSegmentIndex(5);
    EXPECT_EQ(segments.selectedSegmentIndex(), SegmentedControl::kNoSegment);
    segments.setEnabledForSegmentAtIndex(false, 1);
    EXPECT_FALSE(segments.simulateTapOnSegment(1));
    EXPECT_TRUE(segments.simulateTapOnSegment(2));
    EXPECT_EQ(segments.selectedSegmentIndex(), 2);
    // Removing segment 0 shifts the selected index from 2 to 1 without an event. That leaves three
    // changes: the switch tap, the slide and the tap on segment 2.
    segments.removeSegmentAtIndexAnimated(0, false);
    EXPECT_EQ(segments.selectedSegmentIndex(), 1);
    EXPECT_EQ(changes, 3);
}

TEST_F(ControlsTest, IndicatorsKeepTheirValuesInRange) {
    ProgressView bar;
    bar.setProgress(1.5);
    EXPECT_EQ(bar.progress(), 1);
    ActivityIndicatorView spinner;
    // A spinner starts hidden because it hides while stopped; turning that off keeps it visible
    // after stopping.
    EXPECT_TRUE(spinner.hidden());
    spinner.startAnimating();
    EXPECT_FALSE(spinner.hidden());
    spinner.setHidesWhenStopped(false);
    spinner.stopAnimating();
    EXPECT_FALSE(spinner.hidden());
    EXPECT_FALSE(spinner.isAnimating());
}

class ScrollLog : public ScrollViewDelegate {
  public:
    void scrollViewDidScroll(ScrollView& s) override { offsets.push_back(s.contentOffset().y); }
    std::vector<double> offsets;
};

TEST_F(ControlsTest, AFingersDragStopsAtTheContentsEdges) {
    ScrollLog delegate;
    ScrollView scroll(Rect{{0, 0}, {320, 400}});
    scroll.setDelegate(&delegate);
    scroll.setContentSize({320, 1000});
    scroll.setContentInset({44, 0, 0, 0});
    // A frame of 400 over content of 1000 gives a largest offset of 1000 - 400 = 600, so the drag
    // to 900 stops at 600. The top inset of 44 lets a drag reach -44 but not -100.
    // setContentOffset is not clamped, so 5000 is reported as given.
    scroll.simulateDragToContentOffset({0, 900});
    scroll.simulateDragToContentOffset({0, -100});
    scroll.setContentOffset({0, 5000});
    EXPECT_EQ(delegate.offsets, (std::vector<double>{600, -44, 5000}));
}

TEST_F(ControlsTest, ATextViewEditsOnlyWhenEditable) {
    auto text = std::make_shared<TextView>(Rect{{0, 0}, {320, 200}});
    window->addSubview(text);
    text->setEditable(false);
    EXPECT_FALSE(text->becomeFirstResponder());
    text->setEditable(true);
    ASSERT_TRUE(text->becomeFirstResponder());
    // The newline is kept as part of the text.
    text->simulateTyping("lyrics\nline");
    EXPECT_EQ(text->text(), "lyrics\nline");
}

}  // namespace
}  // namespace platform::ui

#pragma once
// What the players' sliders are drawn with, as both players' screens give it them: the seek
// slider's stretchable tracks and thumb, the volume slider's same tracks and large knob.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "platform/uikit/Slider.h"
#include "platform/uikit/StretchableImage.h"

namespace corvanella::test {

inline void expectPlayerSliderPictures(const platform::ui::Slider& seek,
                                       const platform::ui::Slider& volume) {
    namespace ui = platform::ui;
    for (const auto* slider : {&seek, &volume})
        for (const auto& [image, name] :
             {std::pair{slider->minimumTrackImageForState(ui::kControlStateNormal),
                        "AudioSliderMinimumTrack.png"},
              std::pair{slider->maximumTrackImageForState(ui::kControlStateNormal),
                        "AudioSliderMaximumTrack.png"}}) {
            const auto track = std::dynamic_pointer_cast<ui::StretchableImage>(image);
            ASSERT_TRUE(track) << name;
            EXPECT_EQ(track->name(), name);
            EXPECT_EQ(track->leftCapWidth(), 5);
            EXPECT_EQ(track->topCapHeight(), 0);
        }
    for (const auto& [slider, thumb] : {std::pair{&seek, "AudioSliderThumb.png"},
                                        std::pair{&volume, "UIScrubberLargeKnob.png"}}) {
        const auto image = slider->thumbImageForState(ui::kControlStateNormal);
        ASSERT_TRUE(image) << thumb;
        EXPECT_EQ(image->name(), thumb);
    }
}

}  // namespace corvanella::test

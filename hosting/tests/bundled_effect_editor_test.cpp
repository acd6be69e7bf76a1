// The built-in effects' QML editors, in a real Qt Quick window (offscreen in the test runs).

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickItem>

#include "hosting/bundled_compressor_instance.h"
#include "hosting/bundled_effect_editor.h"
#include "hosting/bundled_gain_instance.h"
#include "hosting/plugin_editor_windows.h"

namespace vorrand::vexal {
namespace {

// Answers null when the effect has no editor or one of another type, since dynamic_cast passes
// null through.
BundledEffectEditor* editor_of(BundledEffectInstance& effect) {
  return dynamic_cast<BundledEffectEditor*>(effect.Editor());
}

TEST(BundledEffectEditor, ShowsTheParametersAndWritesChangesBack) {
  BundledCompressorInstance compressor;
  compressor.Prepare(48000, 2, 256);
  compressor.ShowEditor();
  ASSERT_TRUE(compressor.IsShowingEditor());
  ASSERT_NE(editor_of(compressor), nullptr);
  BundledEffectEditor& editor = *editor_of(compressor);
  BundledEffectWindow& window = editor.Window();
  EXPECT_EQ(window.status(), QQuickView::Ready) << window.errors().size() << " QML errors";
  ASSERT_NE(window.rootObject(), nullptr);
  EXPECT_EQ(window.title(), "Compressor");
  // Equal minimum and maximum sizes keep the user from resizing the window.
  EXPECT_EQ(window.minimumSize(), QSize(400, 190));
  EXPECT_EQ(window.maximumSize(), QSize(400, 190));

  ASSERT_EQ(editor.rowCount(), 5);
  // Reads the model as QML does, by role number: 257 answers the label, 258 the current value and
  // 262 the unit text. An unknown role such as 999 gives an invalid variant.
  const auto row = [&](int index, int role) { return editor.data(editor.index(index), role); };
  EXPECT_EQ(row(0, 257).toString(), "Threshold");
  EXPECT_EQ(row(2, 258).toDouble(), 10.0);
  EXPECT_EQ(row(4, 262).toString(), " dB");
  EXPECT_EQ(row(1, 259).toDouble(), 1.0);
  EXPECT_EQ(row(1, 260).toDouble(), 30.0);
  EXPECT_EQ(row(3, 261).toDouble(), 250.0);
  EXPECT_TRUE(row(0, 263).toBool());
  EXPECT_FALSE(row(0, 999).isValid());

  // Checked before the edit, so that the later true can come from nothing but the edit.
  EXPECT_FALSE(compressor.HasPluginStateChanged());
  editor.updateParameterValueAtIndex(2, 500.0f);  // clamped
  EXPECT_EQ(compressor.GetParameters()[2].value(), 300.0);
  EXPECT_TRUE(compressor.HasPluginStateChanged());

  // Closing makes the effect drop its editor, so `editor` and `window` aren't touched after this
  // line.
  window.close();  // the user closes the window
  EXPECT_FALSE(compressor.IsShowingEditor());
  EXPECT_EQ(compressor.Editor(), nullptr);
}

TEST(BundledEffectEditor, ASwitchIsNotContinuousAndReopeningReplacesTheEditor) {
  BundledGainInstance gain;
  gain.ShowEditor();
  BundledEffectEditor* first = editor_of(gain);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->data(first->index(1), 263).toBool());
  EXPECT_EQ(first->Window().minimumSize(), QSize(400, 100));
  // Showing again may replace the editor, so `first` isn't used from here on.
  gain.ShowEditor();
  EXPECT_TRUE(gain.IsShowingEditor());
  gain.CloseEditor();
  EXPECT_FALSE(gain.IsShowingEditor());
}

}  // namespace
}  // namespace vorrand::vexal

int main(int argc, char** argv) {
  // A platform chosen in the environment wins, which allows a run with visible windows. The
  // variable must be set before QGuiApplication is constructed, because Qt picks its platform
  // plugin there.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // also when CTest lists the tests at build time
  }
  QGuiApplication application(argc, argv);
  // Must precede the tests: without a registered factory, ShowEditor opens nothing.
  vorrand::vexal::install_plugin_editor_windows();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

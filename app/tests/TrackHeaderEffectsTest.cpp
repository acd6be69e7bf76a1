// The track headers, the master's header, their effect slots and the effects window on the real
// main window under a virtual X display, driven by real mouse and key events over a headless
// Halvory with a JACK dummy device, the real scanner and Debian's LV2 plugins.

#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <vector>

#include "TestMain.h"
#include "TrackHeaderEffectsFixture.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

// Rows and slots count from zero: row 1 is "track 2", slot 0 is FX1, and master (-1) stands in
// place of a row for the master's header. A test builds its own Window and activates it before it
// sends input. Model values are often compared at once, while texts and properties of the
// interface are polled with the QTRY macros because they follow the model later. A failing check
// returns from the method, so the steps after it can rely on it.
class TrackHeaderEffectsTest : public QObject {
  Q_OBJECT

 private slots:
  // First: the start-up scan of the window fills the catalogue the later tests use.
  void anEffectChosenInTheWindowIsMountedOnTheSlot_data() {
    // Column names and types must match the QFETCH lines of the test method, which runs once per
    // row added here.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("slot");
    QTest::newRow("track 2, FX1") << 1 << 0;
    QTest::newRow("master, FX3") << master << 2;
  }
  void anEffectChosenInTheWindowIsMountedOnTheSlot() {
    QFETCH(int, row);
    QFETCH(int, slot);
    Window main;
    QVERIFY(main.activate());
    // The amplifier is looked up in the catalogue, so the scan has to be over first. The limit of
    // 300000 ms is five minutes, far above the 5 s a QTRY macro waits by default.
    QTRY_VERIFY_WITH_TIMEOUT(scan_finished(main), scan_timeout_ms);
    const QString amplifier = amplifier_id(main);
    QVERIFY(!amplifier.isEmpty());
    add_tracks_until(main, 2);
    QTRY_VERIFY(header_of(main, row) != nullptr);
    // The slot must start empty, or the name found at the end would not prove that the click
    // mounted it.
    QCOMPARE(slot_text(main, row, slot), QString("Empty"));

    QVERIFY(open_effects_window(main, row, slot));
    // For row 1 and slot 0 the title is "Select FX1 for" and the track's name; for the master and
    // slot 2 it is "Select FX3 for Master".
    const QString owner = row == master ? QString("Master") : track_name(main, row);
    QCOMPARE(effects_window(main)->title(), QString("Select FX%1 for %2").arg(slot + 1).arg(owner));
    filter_plugins(main, "simple amp");
    QQuickItem* entry = nullptr;
    // The inner parentheses hold an assignment: each retry looks the entry up again, and the one
    // found stays in `entry` for the click below.
    QTRY_VERIFY((entry = entry_of(main, amplifier)));
    QCOMPARE(items_named(entry, "pluginFormat").value(0)->property("text").toString(),
             QString("LV2"));
    // The picture lands beside the test program. Both data rows use the same file name, so the
    // master's picture, taken last, is the one that remains.
    effects_window(main)->grabWindow().save(QCoreApplication::applicationDirPath() +
                                            "/effects-window.png");
    QTest::mouseClick(effects_window(main), Qt::LeftButton, {}, centre_of(entry));

    QTRY_VERIFY(!effects_window(main)->isVisible());
    QCOMPARE(plugin_name(main, row, slot), QString("Simple amplifier"));
    // The name alone could come from the project's data; this asks for a plugin instance in the
    // slot as well.
    QVERIFY(plugin_at(main.shell, track_id(main, row), static_cast<std::uint64_t>(slot)));
    // Exactly one mounted slot in the whole project, so the choice did not reach a second track or
    // slot.
    QCOMPARE(mounted_slot_count(main), 1u);
    QTRY_COMPARE(slot_text(main, row, slot), QString("Simple amplifier"));
  }

  // The window remembers the track, not its row: a track gone meanwhile gets nothing, and
  // neither does the track that took its row, nor the master.
  void anEffectChosenForAVanishedTrackMountsNothing_data() {
    // The two ways a track can go: true takes back its insertion, false deletes it from its own
    // menu.
    QTest::addColumn<bool>("undo");
    QTest::newRow("its creation undone") << true;
    QTest::newRow("deleted") << false;
  }
  void anEffectChosenForAVanishedTrackMountsNothing() {
    QFETCH(bool, undo);
    Window main;
    QVERIFY(main.activate());
    add_tracks_until(main, 3);
    QTRY_VERIFY(header_of(main, 2) != nullptr);
    // Inserting below row 0 puts the new track at row 1 and pushes the old row 1 to row 2, so a
    // known track takes the row over once the new one has gone.
    click(menu_item(main, 0, "insertTrackBelowItem"));
    QTRY_COMPARE(kelto_controller_get_number_of_tracks(&main.shell.model()), 4u);
    const std::int64_t inserted = track_id(main, 1);

    QVERIFY(open_effects_window(main, 1, 0));
    filter_plugins(main, "gain");
    QQuickItem* entry = nullptr;
    // The entry is found while the track still exists, so that the click after its removal is the
    // only step left.
    QTRY_VERIFY((entry = entry_of(main, "HalvoryFX:Gain")));
    if (undo) {
      // The insertion must still be the newest undo step here: opening the effects window and
      // filtering may not add one, or the count below would stay at 4.
      main.shell.project().undo();
    } else {
      click(menu_item(main, 1, "deleteTrackItem"));
    }
    QTRY_COMPARE(kelto_controller_get_number_of_tracks(&main.shell.model()), 3u);
    // Row 1 exists again but with another id. A choice kept by row would now hit that track.
    QVERIFY(track_id(main, 1) != inserted);
    QTest::mouseClick(effects_window(main), Qt::LeftButton, {}, centre_of(entry));

    QTRY_VERIFY(!effects_window(main)->isVisible());
    // Counted over the project, zero covers the vanished track, the one that took its row and the
    // master at once.
    QCOMPARE(mounted_slot_count(main), 0u);
  }

  void theSlotButtonsBypassShowTheEditorAndRemove_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("track 2") << 1;
    QTest::newRow("master") << master;
  }
  void theSlotButtonsBypassShowTheEditorAndRemove() {
    QFETCH(int, row);
    Window main;
    QVERIFY(main.activate());
    add_tracks_until(main, 2);
    // Loaded directly by row and slot, without the effects window; slot 1 is FX2, and the row may
    // be master.
    main.shell.project().loadPlugin("HalvoryFX:Gain", row, 1);
    QTRY_COMPARE(slot_text(main, row, 1), QString("Gain"));
    // Looked up after the slot shows its plugin, since an empty slot has no editor or remove
    // button, as the end of this test checks.
    QQuickItem* bypass = slot_control(main, row, 1, "bypassButton");
    QQuickItem* editor = slot_control(main, row, 1, "editorButton");
    // The bypass button is lit while the plugin is active, so its highlight is the opposite of the
    // model's bypass flag.
    QVERIFY(bypass->property("highlighted").toBool());
    // Loading opens the editor.
    QTRY_VERIFY(editor->property("highlighted").toBool());
    // An empty slot answers -1, which would turn into a huge number in this cast, so the id is
    // taken while the plugin is mounted.
    const auto slot = static_cast<std::uint64_t>(slot_id(main, row, 1));
    main.window->grabWindow().save(QCoreApplication::applicationDirPath() + "/track-headers.png");

    // Two clicks bring the plugin back to where it was. After each, the model is checked at once
    // and the button is given time to follow.
    click(bypass);
    QVERIFY(kelto_controller_get_is_plugin_bypassed(&main.shell.model(), slot));
    QTRY_VERIFY(!bypass->property("highlighted").toBool());
    click(bypass);
    QVERIFY(!kelto_controller_get_is_plugin_bypassed(&main.shell.model(), slot));
    QTRY_VERIFY(bypass->property("highlighted").toBool());

    // Held across both editor clicks, so the plugin itself is asked whether its editor shows, not
    // just the button's highlight.
    auto instance = plugin_at(main.shell, track_id(main, row), 1);
    click(editor);
    QVERIFY(!instance->IsShowingEditor());
    QTRY_VERIFY(!editor->property("highlighted").toBool());
    click(editor);
    QVERIFY(instance->IsShowingEditor());
    QTRY_VERIFY(editor->property("highlighted").toBool());
    // Lets go of the instance before the slot is removed, so the test holds no handle on it during
    // the removal.
    instance.reset();

    click(slot_control(main, row, 1, "removeButton"));
    // The model has dropped the slot by the time the click returns; the header's text may need a
    // moment longer.
    QCOMPARE(slot_id(main, row, 1), -1);
    QTRY_COMPARE(slot_text(main, row, 1), QString("Empty"));
    QVERIFY(slot_control(main, row, 1, "editorButton") == nullptr);
    QVERIFY(slot_control(main, row, 1, "removeButton") == nullptr);
  }

  // A project from a computer with other plugins: the slot names the one that is not here and
  // can still be removed.
  void aPluginThatIsNotInstalledIsShownAsMissing() {
    const TemporaryFolder folder("track-header");
    Window main;
    QVERIFY(main.activate());
    // Both ids start at -1, so the check for zero or more below shows that the call has stored a
    // slot id.
    std::int64_t new_slot = -1;
    std::int64_t replaced = -1;
    // Mounted straight in the model, which takes the id and name as given; the master is addressed
    // by -1 here too.
    kelto_controller_mount_plugin(&main.shell.model(), master, 1, "VST3:Nowhere-0000",
                                  "Nowhere Reverb", nullptr, 0, &new_slot, &replaced);
    QVERIFY(new_slot >= 0);
    const auto file = folder / "Elsewhere.halvory";
    QVERIFY(main.shell.project().saveProjectTo(url_of(file), true));

    // Loading the file just saved takes the project through the path on which an uninstalled
    // plugin has to be recognised.
    QCOMPARE(main.shell.project().loadProjectFrom(url_of(file)), ProjectFileIOStateClass::Success);
    QTRY_COMPARE(slot_text(main, master, 1), QString("(Missing) Nowhere Reverb"));
    // The slot is taken and has a name, yet no plugin instance stands behind it.
    QVERIFY(plugin_at(main.shell, master, 1) == nullptr);

    click(slot_control(main, master, 1, "removeButton"));
    QCOMPARE(slot_id(main, master, 1), -1);
    QTRY_COMPARE(slot_text(main, master, 1), QString("Empty"));
  }

  void draggingASlotOntoAnotherTrackSwapsThem_data() {
    QTest::addColumn<bool>("target_occupied");
    QTest::newRow("onto an empty slot") << false;
    QTest::newRow("onto an occupied slot") << true;
  }
  void draggingASlotOntoAnotherTrackSwapsThem() {
    QFETCH(bool, target_occupied);
    Window main;
    QVERIFY(main.activate());
    add_tracks_until(main, 3);
    main.shell.project().loadPlugin("HalvoryFX:Gain", 0, 0);
    if (target_occupied) {
      // Slot 3 of the third track is the drop target, FX4; filled, it must trade places with the
      // Gain of track 1.
      main.shell.project().loadPlugin("HalvoryFX:Compressor", 2, 3);
    }
    QTRY_COMPARE(slot_text(main, 0, 0), QString("Gain"));
    QTRY_VERIFY(header_of(main, 2) != nullptr);

    // Both centres are taken before the press, while nothing is being dragged.
    const QPoint from = centre_of(slot_control(main, 0, 0, "slotButton"));
    const QPoint to = centre_of(slot_control(main, 2, 3, "slotButton"));
    QTest::mousePress(main.window, Qt::LeftButton, {}, from);
    // Ten moves, as a drag starts only once the pointer has gone some distance. Multiplying before
    // dividing makes the last step land exactly on `to`: with 400 pixels to go the steps are 40,
    // 80 and so on up to 400.
    for (int step = 1; step <= 10; ++step) {
      QTest::mouseMove(main.window, from + (to - from) * step / 10);
    }
    QTest::mouseRelease(main.window, Qt::LeftButton, {}, to);

    QCOMPARE(plugin_name(main, 2, 3), QString("Gain"));
    // An empty slot has an empty plugin name in the model but reads "Empty" in the header, hence
    // the two different expectations.
    QCOMPARE(plugin_name(main, 0, 0), target_occupied ? QString("Compressor") : QString());
    QTRY_COMPARE(slot_text(main, 2, 3), QString("Gain"));
    QTRY_COMPARE(slot_text(main, 0, 0), target_occupied ? QString("Compressor") : QString("Empty"));
    // A drag is no click: the effects window stays closed.
    QVERIFY(!effects_window(main)->isVisible());
  }

  void theControlsMenuActsOnItsTrack_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("row");
    // The track ids by their rows before, as rows of the resulting order; -1 a new track.
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("move up") << "moveTrackUpItem" << 1 << QList<int>{1, 0, 2};
    QTest::newRow("move down") << "moveTrackDownItem" << 1 << QList<int>{0, 2, 1};
    // With three tracks and row 1 clicked, 0, -1, 1, 2 means four rows: the old first, a new one,
    // then the old second and third.
    QTest::newRow("insert above") << "insertTrackAboveItem" << 1 << QList<int>{0, -1, 1, 2};
    QTest::newRow("insert below") << "insertTrackBelowItem" << 1 << QList<int>{0, 1, -1, 2};
    QTest::newRow("delete") << "deleteTrackItem" << 2 << QList<int>{0, 1};
  }
  void theControlsMenuActsOnItsTrack() {
    QFETCH(QString, item);
    QFETCH(int, row);
    QFETCH(QList<int>, order);
    Window main;
    QVERIFY(main.activate());
    add_tracks_until(main, 3);
    QTRY_VERIFY(header_of(main, 2) != nullptr);
    // Ids stay with their tracks when rows change, so they tell afterwards which track went where.
    std::vector<std::int64_t> before;
    for (int r = 0; r < 3; ++r) {
      before.push_back(track_id(main, r));
    }

    click(menu_item(main, row, item.toUtf8().constData()));

    // A move keeps the count at 3, so this wait passes at once and the ids below must already be
    // in their new order when the click returns.
    QTRY_COMPARE(kelto_controller_get_number_of_tracks(&main.shell.model()),
                 static_cast<std::uint64_t>(order.size()));
    for (int r = 0; r < order.size(); ++r) {
      if (order[r] >= 0) {
        QCOMPARE(track_id(main, r), before[static_cast<std::size_t>(order[r])]);
      } else {
        // A new track is recognised by an id that none of the earlier tracks had.
        QVERIFY(std::find(before.begin(), before.end(), track_id(main, r)) == before.end());
      }
    }
    // The master's header is not found under this name, so the count equals the number of tracks.
    QTRY_COMPARE(items_named(main.window->contentItem(), "trackHeader").size(), order.size());
  }

  void theFirstRowCannotMoveUpNorTheLastDown() {
    Window main;
    QVERIFY(main.activate());
    add_tracks_until(main, 2);
    QTRY_VERIFY(header_of(main, 1) != nullptr);
    // An item that does not apply is folded to height 0, not greyed out, and can still be looked
    // up.
    QVERIFY(menu_item(main, 0, "moveTrackUpItem")->property("height").toReal() == 0);
    QVERIFY(menu_item(main, 0, "moveTrackDownItem")->property("height").toReal() > 0);
    // Closes the menu of row 0 so that the next right-click reaches the header of row 1, the last
    // row.
    QTest::keyClick(main.window, Qt::Key_Escape);
    QVERIFY(menu_item(main, 1, "moveTrackDownItem")->property("height").toReal() == 0);
  }

  void aFullListCannotInsert() {
    Window main;
    QVERIFY(main.activate());
    // The limit is asked from the library, so the test follows when it changes.
    add_tracks_until(main, static_cast<int>(orvo_get_output_channel_strip_count_max()));
    QTRY_VERIFY(header_of(main, 0) != nullptr);
    // Unlike the moves at the ends of the list, the insert items are checked for being disabled.
    QVERIFY(!menu_item(main, 0, "insertTrackAboveItem")->isEnabled());
    QVERIFY(!menu_item(main, 0, "insertTrackBelowItem")->isEnabled());
  }

  void theMenuSelectsTheTracksClips_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<double>("playhead");
    QTest::addColumn<bool>("selected");
    // Selecting all clips must not depend on the playhead, which stands inside the clip at 2.5 s
    // here.
    QTest::newRow("all clips") << "selectAllClipsItem" << 2.5 << true;
    QTest::newRow("from the playhead, before the clip")
        << "selectClipsFromPlayheadItem" << 0.5 << true;
    QTest::newRow("from the playhead, after the clip")
        << "selectClipsFromPlayheadItem" << 3.5 << false;
  }
  void theMenuSelectsTheTracksClips() {
    QFETCH(QString, item);
    QFETCH(double, playhead);
    QFETCH(bool, selected);
    const TemporaryFolder folder("track-header");
    Window main;
    QVERIFY(main.activate());
    QVERIFY(main.AddThreeTracksOfAudio(folder));
    main.shell.project().SetPlayheadPositionInSeconds(playhead);
    QTRY_VERIFY(header_of(main, 1) != nullptr);

    click(menu_item(main, 1, item.toUtf8().constData()));

    // Track 2's clip lies from 1 s to 3 s; the other tracks' clips stay as they were.
    KeltoController& model = main.shell.model();
    const auto clip_of = [&](int row) {
      // Each of the three tracks holds a single clip, so index 0 is the one to look at.
      return static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(
          &model, static_cast<std::uint64_t>(track_id(main, row)), 0));
    };
    QTRY_COMPARE(kelto_clip_is_selected(&model, clip_of(1)), selected);
    QVERIFY(!kelto_clip_is_selected(&model, clip_of(0)));
    // With the playhead at 3.5 s the third track's clip, 2 to 4 s, still reaches past it and must
    // stay unselected, since the command belongs to track 2.
    QVERIFY(!kelto_clip_is_selected(&model, clip_of(2)));
  }

  void renamingSendsOnlyAChangedNonBlankName_data() {
    QTest::addColumn<bool>("from_menu");
    QTest::addColumn<QString>("typed");
    // The key travels as an int and is cast back to Qt::Key when it is pressed. Return and the
    // keypad's Enter both accept the name.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("double-click, trimmed")
        << false << "  Interview  " << int(Qt::Key_Return) << "Interview";
    QTest::newRow("menu") << true << "Music" << int(Qt::Key_Enter) << "Music";
    QTest::newRow("empty") << false << "" << int(Qt::Key_Return) << "Untitled Track";
    QTest::newRow("blank") << true << "   " << int(Qt::Key_Return) << "Untitled Track";
    QTest::newRow("escape") << false << "Music" << int(Qt::Key_Escape) << "Untitled Track";
  }
  void renamingSendsOnlyAChangedNonBlankName() {
    QFETCH(bool, from_menu);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, name);
    Window main;
    QVERIFY(main.activate());
    add_tracks_until(main, 2);
    QTRY_VERIFY(header_of(main, 1) != nullptr);
    QQuickItem* field = items_named(header_of(main, 1), "trackNameField").value(0);
    // The field is disabled until renaming starts, and a disabled item receives no mouse events,
    // so the double-click below has to be handled outside it.
    QVERIFY(!field->isEnabled());

    if (from_menu) {
      click(menu_item(main, 1, "renameTrackItem"));
    } else {
      QTest::mouseDClick(main.window, Qt::LeftButton, {}, centre_of(field));
    }
    QTRY_VERIFY(field->hasActiveFocus());
    // The whole old name is selected, so the first key typed replaces it.
    QCOMPARE(field->property("selectedText").toString(), QString("Untitled Track"));
    // Typing an empty text would press no key and leave the old name standing; Delete clears the
    // selected name instead.
    if (typed.isEmpty()) {
      QTest::keyClick(main.window, Qt::Key_Delete);
    } else {
      type(main.window, typed);
    }
    QTest::keyClick(main.window, static_cast<Qt::Key>(key));

    QTRY_VERIFY(!field->hasActiveFocus());
    QVERIFY(!field->isEnabled());
    QCOMPARE(track_name(main, 1), name);
    // After a refused name the field must show the model's name again: three blanks end as
    // "Untitled Track".
    QCOMPARE(field->property("text").toString(), name);
    QCOMPARE(track_name(main, 0), QString("Untitled Track"));
  }

  void theMetersShowWhatPlays() {
    const TemporaryFolder folder("header-meters");
    Window main;
    QVERIFY(main.activate());
    QVERIFY(main.AddThreeTracksOfAudio(folder));
    QTRY_VERIFY(header_of(main, 1) != nullptr);
    // Muted before playback starts, so that none of the tone can reach the meter.
    click(items_named(header_of(main, 1), "muteButton").value(0));
    const auto peak = [&](QQuickItem* meter) { return meter->property("leftPeak").toDouble(); };
    QQuickItem* first = items_named(header_of(main, 0), "outputMeter").value(0);
    QQuickItem* muted = items_named(header_of(main, 1), "outputMeter").value(0);
    QQuickItem* master_out = items_named(header_of(main, master), "masterOutputMeter").value(0);
    QQuickItem* header_meter = items_named(main.window->contentItem(), "masterMeter").value(0);
    QVERIFY(first && muted && master_out && header_meter);
    // At rest the meter reads zero, so a later peak comes from playback.
    QCOMPARE(peak(first), 0.0);

    QTest::keyClick(main.window, Qt::Key_Space);

    // Track 1's tone plays from 0 to 2 s, track 2's from 1 to 3 s but muted.
    double first_peak = 0;
    double muted_peak = 0;
    double master_peak = 0;
    double header_peak = 0;
    // The condition runs again and again while events are processed, which makes it the sampler
    // too. The highest values are kept because track 1's tone has ended at 2 s, before the wait is
    // over.
    QVERIFY(QTest::qWaitFor(
        [&] {
          first_peak = std::max(first_peak, peak(first));
          muted_peak = std::max(muted_peak, peak(muted));
          master_peak = std::max(master_peak, peak(master_out));
          header_peak = std::max(header_peak, peak(header_meter));
          // By 2.5 s the muted clip has been under the playhead for 1.5 s, long enough for its
          // meter to have moved if muting failed.
          return main.shell.project().GetPlayheadPositionInSeconds() > 2.5;
        },
        15000));
    QVERIFY(first_peak > 0);
    QCOMPARE(muted_peak, 0.0);
    QVERIFY(master_peak > 0);
    QVERIFY(header_peak > 0);
    QTest::keyClick(main.window, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!main.shell.project().GetIsPlaying(), 15000);
  }

  void spaceStillPlaysAfterASwitchIsClicked_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("tip");
    // The tips are read after the click, so solo and mute offer the way back, "Unsolo" and
    // "Unmute".
    QTest::newRow("solo")
        << "soloButton"
        << "isSolo"
        << "Unsolo Track\nIf any tracks are solo, then all non-solo tracks will be "
           "silent during playback.";
    QTest::newRow("mute") << "muteButton"
                          << "isMute"
                          << "Unmute Track\nA muted track will be silent during playback.";
    QTest::newRow("arm") << "armButton"
                         << "isArmedForRecording"
                         << "Arm Track for Recording\nWhen armed, all new recordings are added to "
                            "this track.";
  }
  void spaceStillPlaysAfterASwitchIsClicked() {
    QFETCH(QString, button);
    QFETCH(QString, property);
    QFETCH(QString, tip);
    Window main;
    QVERIFY(main.activate());
    add_tracks_until(main, 2);
    QTRY_VERIFY(header_of(main, 1) != nullptr);

    QQuickItem* control = items_named(header_of(main, 1), button).value(0);
    click(control);
    // The header's track object is reached as a plain QObject, and its switches are read by
    // property name.
    QObject* track = header_of(main, 1)->property("track").value<QObject*>();
    // The tip depends on the switch, so its new state is awaited before the tip is read.
    QTRY_VERIFY(track->property(property.toUtf8().constData()).toBool());
    QCOMPARE(tool_tip_of(control), tip);
    // Any press on a header selects its track.
    QVERIFY(track->property("isSelected").toBool());

    QVERIFY(main.window->isActive());
    // If the clicked button kept the keyboard, Space would press it again and playback would not
    // start.
    QTest::keyClick(main.window, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(main.shell.project().GetIsPlaying(), 15000);
    QTest::keyClick(main.window, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!main.shell.project().GetIsPlaying(), 15000);
  }

  void theEffectsWindowSaysWhenNothingIsListed() {
    Window main;
    QVERIFY(main.activate());
    QTRY_VERIFY_WITH_TIMEOUT(scan_finished(main), scan_timeout_ms);
    QVERIFY(open_effects_window(main, 0, 0));
    QQuickItem* root = effects_window(main)->contentItem();
    // Without a filter the catalogue has entries to list, so the empty state must be absent.
    QVERIFY(items_named(root, "pluginsEmptyState").isEmpty());

    filter_plugins(main, "no such plugin");
    QTRY_VERIFY(!items_named(root, "pluginsEmptyState").isEmpty());
    QQuickItem* text = items_named(root, "pluginsEmptyText").value(0);
    QQuickItem* button = items_named(root, "pluginScanButton").value(0);
    QCOMPARE(text->property("text").toString(),
             QString("No plugins found.\n\nScan for supported plugins now?"));
    QCOMPARE(button->property("label").toString(), QString("Scan Plugins"));

    click(button);
    // Checked without waiting: the scan has to be running when the click returns, and the same
    // button then cancels it.
    QVERIFY(!scan_finished(main));
    QCOMPARE(text->property("text").toString(), QString("Scanning plugins..."));
    QCOMPARE(button->property("label").toString(), QString("Cancel Scan"));
    click(button);
    // Cancelling may take a while, so the end is polled. The filter still matches nothing, which
    // brings the first text back.
    QTRY_VERIFY_WITH_TIMEOUT(scan_finished(main), 30000);
    QCOMPARE(text->property("text").toString(),
             QString("No plugins found.\n\nScan for supported plugins now?"));
  }
};

}  // namespace vorrand::vexal::testing

// The class is declared in a .cpp file, so the .moc include below supplies its meta-object code,
// through which Qt Test finds the slots to run.
HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::TrackHeaderEffectsTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "TrackHeaderEffectsTest.moc"

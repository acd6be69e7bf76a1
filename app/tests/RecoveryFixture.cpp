/*
 * Produces the files an interrupted run leaves behind, and reads project files back as comparable
 * states. The project is saved before it is edited, so file and autosave differ.
 */
#include "RecoveryFixture.h"

#include <QtTest>

namespace vorrand::vexal::testing {

ProjectState leave_autosave(const halvory::testing::TemporaryFolder& folder,
                            const std::filesystem::path& project) {
  ShellHarness shell;
  // QVERIFY returns without a value, so it needs a void lambda here; a failure leaves only the
  // lambda.
  [&] { QVERIFY(shell.Import(make_tone(folder, "voice.wav", 2.0), 0, 0.0)); }();
  [&] { QVERIFY(shell.project().saveProjectTo(url_of(project), true)); }();
  shell.AddTrack();
  kelto_controller_add_chapter(&shell.model(), 1.0);
  shell.project().PerformAutoSave();
  [&] { QVERIFY(std::filesystem::exists(autosave_of(project))); }();
  return project_state(shell.model());
}

std::filesystem::path autosave_of(const std::filesystem::path& project) {
  // Show.halvory gives .Show.halvory.autosave in the same folder.
  return project.parent_path() / ("." + project.stem().string() + ".halvory.autosave");
}

ProjectState state_of_file(const std::filesystem::path& file) {
  KeltoController* model = kelto_controller_create();
  ProjectState state;
  if (kelto_controller_load_project_from(model, file.c_str()) == 0) {
    state = project_state(*model);
  }
  kelto_controller_destroy(model);
  return state;
}

}  // namespace vorrand::vexal::testing

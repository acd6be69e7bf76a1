/*
 * Presents the scanner's plugin descriptions to Qt views as a sorted list that can be filtered by
 * name. A new project or a finished scan reloads all_, and FilterPluginDescriptions then derives
 * shown_ from it. Both lists hold weak references, so a description may expire while its row still
 * exists.
 */
#include "hosting/audio_plugin_list_view_model.h"

#include <algorithm>
#include <tuple>

namespace vorrand::vexal {

namespace {

// Manufacturer, then name, both lower case, then format; byte-wise, a prefix first.
bool listed_before(const std::shared_ptr<AbstractPluginDescription>& a,
                   const std::shared_ptr<AbstractPluginDescription>& b) {
  // The tuples refer to temporary strings that live only until the end of this expression, so the
  // comparison must stay in one statement.
  return std::forward_as_tuple(a->GetManufacturerNameLowercase(), a->GetNameLowercase(),
                               a->GetFormatName()) <
         std::forward_as_tuple(b->GetManufacturerNameLowercase(), b->GetNameLowercase(),
                               b->GetFormatName());
}

QString text(const std::string& value) {
  return QString::fromStdString(value);
}

}  // namespace

void AudioPluginListViewModel::setProject(QObject* project) {
  if (project == project_) {
    return;
  }
  if (project_ != nullptr) {
    // Without this, scans finished by the previous project would still reload the model.
    disconnect(project_, nullptr, this, nullptr);
  }
  project_ = project;
  if (project != nullptr) {
    // The signal is looked up by its text at run time, so a plain QObject is enough, but the names
    // must match exactly.
    connect(project, SIGNAL(pluginScanFinished()), this, SLOT(ReloadPluginDescriptions()));
  }
  ReloadPluginDescriptions();
  emit projectChanged();
}

void AudioPluginListViewModel::ReloadPluginDescriptions() {
  std::vector<std::shared_ptr<AbstractPluginDescription>> sorted;
  // No project, or one that is not a PluginHostProject, gives an empty list.
  if (auto* host = dynamic_cast<PluginHostProject*>(project_.data())) {
    sorted = host->GetPluginScanner().GetPluginDescriptions();
  }
  // Descriptions with equal keys keep the scanner's order.
  std::stable_sort(sorted.begin(), sorted.end(), listed_before);
  all_.assign(sorted.begin(), sorted.end());
  emit isEmptyChanged();
  FilterPluginDescriptions();
}

void AudioPluginListViewModel::updateFilterTerms(const QString& filter) {
  filter_ = filter;
  FilterPluginDescriptions();
}

void AudioPluginListViewModel::FilterPluginDescriptions() {
  // The reset encloses the whole rebuild, so views drop their old indexes before rows disappear.
  beginResetModel();
  const QString lower = filter_.toLower();
  shown_.clear();
  for (const auto& entry : all_) {
    const auto description = entry.lock();
    // Both sides are lower case, so "comp" finds "Bus Compressor". An empty filter matches every
    // name.
    if (description && text(description->GetName()).toLower().contains(lower)) {
      shown_.push_back(entry);
    }
  }
  endResetModel();
}

int AudioPluginListViewModel::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a valid parent has no rows.
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant AudioPluginListViewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  const auto description = shown_[static_cast<std::size_t>(index.row())].lock();
  // The description expired after the last filtering; the row stays but yields no data.
  if (!description) {
    return {};
  }
  switch (role) {
    case Id:
      return text(description->GetPortableId());
    case Name:
      return text(description->GetName());
    case Version:
      return text(description->GetVersion());
    case Manufacturer:
      return text(description->GetManufacturerName());
    case Category:
      return text(description->GetCategory());
    case Format:
      return text(description->GetFormatName());
    default:
      return {};
  }
}

QHash<int, QByteArray> AudioPluginListViewModel::roleNames() const {
  return {{Id, "id"},
          {Name, "name"},
          {Version, "version"},
          {Manufacturer, "manufacturer"},
          {Category, "category"},
          {Format, "format"}};
}

}  // namespace vorrand::vexal

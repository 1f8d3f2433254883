#pragma once

#include "inputs/changedlines.h"
#include "inputs/inputcollector.h"
#include "inputs/linkplaces.h"
#include "inputs/targettable.h"

#include <QList>

// --changed-since: the links a change touched, of the documents the
// inputs name or find.

// Leaves out of `inputs` the documents the change did not touch, so that
// they are never read, unless a link in one could point at what the change
// took away (ChangedLines::removedAnything()); returns how many it left out.
int leaveOutUnchangedDocuments(QList<CollectedInput> &inputs, const ChangedLines &changes, bool fragmentsChecked);

// Keeps, of each document's links (once read), those on the lines the
// change added or changed, every link of a file git does not track, and
// each link elsewhere that points at what the change took away (a deleted
// file, a removed heading); and anything without a line, such as a
// document that could not be read. Returns how many links it let go. The
// links of URL arguments, URL files and web pages all stay.
qsizetype keepChangedLinks(LinkPlaces &places, const TargetTable &targets, const ChangedLines &changes);

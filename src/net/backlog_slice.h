// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

#include <optional>

// How much of a backlog of received bytes to hand to the receiver in one turn
// of the event loop, so that clicks and timers are handled while a partner
// floods us. A backlog is cut only where reading it in two parts gives the
// same messages as reading it whole: after a run of restarts and moves, never
// inside or after the start of a text message (which takes the rest of a read
// with it) nor of bytes that start no message (which end the read).
//
// `waiting` is the start of the backlog, `heldMoveBytes` what the receiver
// holds of a move that an earlier read began. Gives the number of bytes to
// read now, at most `sliceBytes`; nothing when the backlog is to be read whole.
std::optional<qsizetype> backlogSliceLength(QByteArrayView waiting, qsizetype heldMoveBytes, qsizetype sliceBytes);

#pragma once

// The kind of a change of the port list or the client list.
enum TChangeType {
    ctInsert = 0, // joined the list
    ctRemove = 1, // about to leave it
    ctChange = 2, // its lock state changed
};

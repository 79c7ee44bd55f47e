.pragma library
// Shared by every view: the main window's handle and small helpers.

var appWindow = ({})

function setAppWindow(win) {
    appWindow = win
}

function getAppWindow() {
    return appWindow
}

// Lines a text of `value` characters takes at `maxLength` characters a line.
function getNeededLinesCount(value, maxLength) {
    if (value <= maxLength)
        return 1
    return Math.ceil(value / maxLength)
}

function getStringValue(value) {
    return value === undefined ? "" : value
}

function iterateChildren(obj, func) {
    func(obj)
    var children = obj.children
    if (!children)
        return
    for (var i = 0; i < children.length; ++i)
        iterateChildren(children[i], func)
}

// Schedules a repaint of `obj` and everything below it; some window managers leave a
// frameless window stale otherwise.
function updateRecursive(obj) {
    iterateChildren(obj, function (item) {
        // Read once: every read of a method makes a new function object, and the repaint
        // timer comes here ten times a second for every item of the window.
        var update = item.update
        if (typeof update === "function")
            update()
    })
}

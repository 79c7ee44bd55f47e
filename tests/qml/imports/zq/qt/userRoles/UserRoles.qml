import QtQml 2.2

// The values of the program's UserRoles type, for views loaded without the program.
QtObject {
    enum Type {
        None = 0,
        Admin = 1,
        User = 2,
        Auditor = 4
    }
}

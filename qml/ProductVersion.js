.pragma library

var ProductVersionWithoutBuild = "3.3"

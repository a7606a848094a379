# intro tests

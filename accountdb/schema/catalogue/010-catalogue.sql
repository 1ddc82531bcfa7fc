-- The account-set catalogue: one row per account set, with its options.

CREATE TABLE AccountInfo (
    AccountNo           INTEGER NOT NULL PRIMARY KEY,
    AccountName         VARCHAR(100) NOT NULL UNIQUE,
    DBName              VARCHAR(64) NOT NULL UNIQUE,
    SqlPath             VARCHAR(260),
    VersionFlag         INTEGER,
    HideFlag            INTEGER DEFAULT 0,
    PosFlag             INTEGER DEFAULT 0,
    StorageCountType    INTEGER DEFAULT 0,
    GetBillType         INTEGER DEFAULT 0,
    OrderNoLength       INTEGER DEFAULT 4,
    MinusStorage        INTEGER DEFAULT 0,
    UnderCostSale       INTEGER DEFAULT 0,
    DayAlarm            INTEGER DEFAULT 0,
    BirthAlarm          INTEGER DEFAULT 0,
    AlarmBeforeDay      INTEGER DEFAULT 0,
    SGetPriceType       INTEGER DEFAULT 0,
    BuyPriceType        INTEGER DEFAULT 0,
    CPriceX             DOUBLE PRECISION DEFAULT 1,
    CPriceY             DOUBLE PRECISION DEFAULT 1,
    OrgDptNo            VARCHAR(4),
    PrintPrivew         INTEGER DEFAULT 0,
    USeOA               INTEGER DEFAULT 0
);

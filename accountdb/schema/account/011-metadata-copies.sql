-- Second copies of the module metadata, kept for other front ends of an account set. The upgrade
-- replaces them with the release's rows like their counterparts; the program reads none of them.

CREATE TABLE XTFConditionE (
    ModuleNo        VARCHAR(60) NOT NULL,
    FieldsName      VARCHAR(100) NOT NULL,
    CFieldName      VARCHAR(100),
    DataType        INTEGER,
    TypeValue       INTEGER,
    DemandFlag      INTEGER DEFAULT 0,
    PRIMARY KEY (ModuleNo, FieldsName)
);

CREATE TABLE XTModuleGroupE (
    GroupNo         INTEGER NOT NULL PRIMARY KEY,
    GropName        VARCHAR(100) NOT NULL,
    ParentNo        INTEGER DEFAULT 0,
    AutoCode        VARCHAR(60) NOT NULL UNIQUE,
    VisableFlag     INTEGER DEFAULT 0
);

CREATE TABLE XTModuleE (
    ModuleId        INTEGER NOT NULL PRIMARY KEY,
    ModuleNo        VARCHAR(60) NOT NULL UNIQUE,
    ModuleName      VARCHAR(100),
    IsMain          INTEGER DEFAULT 0,
    AutoCode        VARCHAR(60)
);

CREATE TABLE XTSqlDataE (
    DataNo          VARCHAR(60) NOT NULL PRIMARY KEY,
    Name            VARCHAR(100),
    DataType        VARCHAR(40),
    DataSql         TEXT,
    ClientUseFlag   INTEGER DEFAULT 0
);

CREATE TABLE XTSqlFieldE (
    DataNo              VARCHAR(60) NOT NULL,
    SerialNo            INTEGER NOT NULL,
    SqFieldName         VARCHAR(100),
    SqCFieldName        VARCHAR(100),
    FieldWidth          INTEGER,
    ReadFlag            INTEGER DEFAULT 0,
    VisibleFlag         INTEGER DEFAULT 1,
    FixFlag             INTEGER DEFAULT 0,
    KeyFlag             INTEGER DEFAULT 0,
    CClientName         VARCHAR(100),
    ClientWidth         INTEGER,
    ClientVisibleFlag   INTEGER DEFAULT 1,
    PRIMARY KEY (DataNo, SerialNo)
);

-- Master data: category trees, goods, partners, staff, warehouses, settlement accounts, expense
-- items, types of other receipts and issues, and the stock per warehouse.
--
-- Keys are numeric texts (organisation code + serial). Codes are unique; a barcode left empty is
-- stored as Null so that any number of goods may have none. Every row that names another row
-- carries a foreign key, so that "in use, cannot be deleted" is the database's answer.

-- Category trees: ParentNo is '0' at the top; AutoCode is the parent's AutoCode followed by the
-- row's own key, so a category and everything below it share one prefix.
CREATE TABLE JBGoodsType (
    GoodsTypeNo         VARCHAR(20) NOT NULL PRIMARY KEY,
    ParentNo            VARCHAR(20) NOT NULL DEFAULT '0',
    GoodsTypeCode       VARCHAR(20) NOT NULL UNIQUE,
    GoodsTypeName       VARCHAR(60) NOT NULL,
    AutoCode            VARCHAR(200),
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IX_JBGoodsType_AutoCode ON JBGoodsType (AutoCode);

CREATE TABLE JBClientType (
    TypeNo              VARCHAR(20) NOT NULL PRIMARY KEY,
    ParentNo            VARCHAR(20) NOT NULL DEFAULT '0',
    TypeCode            VARCHAR(20) NOT NULL UNIQUE,
    TypeName            VARCHAR(60) NOT NULL,
    AutoCode            VARCHAR(200),
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IX_JBClientType_AutoCode ON JBClientType (AutoCode);

CREATE TABLE JBSupplierType (
    SupplierTypeNo      VARCHAR(20) NOT NULL PRIMARY KEY,
    ParentNo            VARCHAR(20) NOT NULL DEFAULT '0',
    SupplierTypeCode    VARCHAR(20) NOT NULL UNIQUE,
    SupplierTypeName    VARCHAR(60) NOT NULL,
    AutoCode            VARCHAR(200),
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IX_JBSupplierType_AutoCode ON JBSupplierType (AutoCode);

CREATE TABLE JBDepartMent (
    DepartmentNo        VARCHAR(20) NOT NULL PRIMARY KEY,
    ParentNo            VARCHAR(20) NOT NULL DEFAULT '0',
    DepartmentCode      VARCHAR(20) NOT NULL UNIQUE,
    DepartmentName      VARCHAR(60) NOT NULL,
    AutoCode            VARCHAR(200),
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IX_JBDepartMent_AutoCode ON JBDepartMent (AutoCode);

CREATE TABLE JBExpenseType (
    TypeNo              VARCHAR(20) NOT NULL PRIMARY KEY,
    ParentNo            VARCHAR(20) NOT NULL DEFAULT '0',
    TypeCode            VARCHAR(20) NOT NULL UNIQUE,
    TypeName            VARCHAR(60) NOT NULL,
    AutoCode            VARCHAR(200),
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IX_JBExpenseType_AutoCode ON JBExpenseType (AutoCode);

-- Accounting subjects; rows with SysFlag 1 come with the account set.
CREATE TABLE JBAccountObj (
    TypeNo              VARCHAR(20) NOT NULL PRIMARY KEY,
    ParentNo            VARCHAR(20) NOT NULL DEFAULT '0',
    TypeCode            VARCHAR(20) NOT NULL UNIQUE,
    TypeName            VARCHAR(60) NOT NULL,
    AutoCode            VARCHAR(200),
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);
CREATE INDEX IX_JBAccountObj_AutoCode ON JBAccountObj (AutoCode);

CREATE TABLE JBBrand (
    BrandNo             VARCHAR(20) NOT NULL PRIMARY KEY,
    BrandCode           VARCHAR(20) NOT NULL UNIQUE,
    BrandName           VARCHAR(60) NOT NULL,
    ProduceArea         VARCHAR(60),
    ProducerName        VARCHAR(100),
    LegName             VARCHAR(50),
    Email               VARCHAR(100),
    Telephone           VARCHAR(40),
    Fax                 VARCHAR(40),
    Url                 VARCHAR(200),
    Memo                VARCHAR(200),
    StopFlag            INTEGER DEFAULT 0,
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

-- Quantities in the goods' base unit; SmallUnitQty small units per base unit, BigUnitQty base
-- units per big unit.
CREATE TABLE JBGoods (
    GoodsNo             VARCHAR(20) NOT NULL PRIMARY KEY,
    GoodsCode           VARCHAR(40) NOT NULL UNIQUE,
    GoodsName           VARCHAR(100) NOT NULL,
    GoodsTypeNo         VARCHAR(20) REFERENCES JBGoodsType (GoodsTypeNo),
    BrandNo             VARCHAR(20) REFERENCES JBBrand (BrandNo),
    BarCode             VARCHAR(40) UNIQUE,
    Model               VARCHAR(100),
    Clolor              VARCHAR(60),
    Weight              VARCHAR(40),
    ProduceArea         VARCHAR(60),
    ProduceName         VARCHAR(100),
    BaseUnit            VARCHAR(20),
    SmallUnit           VARCHAR(20),
    SmallUnitQty        DOUBLE PRECISION,
    BigUnit             VARCHAR(20),
    BigUnitQty          DOUBLE PRECISION,
    BRefPrice           DOUBLE PRECISION DEFAULT 0,
    SRefPrice           DOUBLE PRECISION DEFAULT 0,
    MaxBPrice           DOUBLE PRECISION DEFAULT 0,
    MinSPrice           DOUBLE PRECISION DEFAULT 0,
    BPriceLevel1        DOUBLE PRECISION DEFAULT 0,
    BPriceLevel2        DOUBLE PRECISION DEFAULT 0,
    BPriceLevel3        DOUBLE PRECISION DEFAULT 0,
    BPriceLevel4        DOUBLE PRECISION DEFAULT 0,
    SPriceLevel1        DOUBLE PRECISION DEFAULT 0,
    SPriceLevel2        DOUBLE PRECISION DEFAULT 0,
    SPriceLevel3        DOUBLE PRECISION DEFAULT 0,
    SPriceLevel4        DOUBLE PRECISION DEFAULT 0,
    CostPrice           DOUBLE PRECISION DEFAULT 0,
    SUBRefPrice         DOUBLE PRECISION DEFAULT 0,
    SUSRefPrice         DOUBLE PRECISION DEFAULT 0,
    BUBRefPrice         DOUBLE PRECISION DEFAULT 0,
    BUSRefPrice         DOUBLE PRECISION DEFAULT 0,
    MemberPrice         DOUBLE PRECISION DEFAULT 0,
    SUMemberPrice       DOUBLE PRECISION DEFAULT 0,
    BMemberPrice        DOUBLE PRECISION DEFAULT 0,
    LastBuyPrice        DOUBLE PRECISION DEFAULT 0,
    LastBuyDate         {datetime},
    MaxStorage          DOUBLE PRECISION DEFAULT 0,
    MinStorage          DOUBLE PRECISION DEFAULT 0,
    Memo                VARCHAR(200),
    StopFlag            INTEGER DEFAULT 0,
    NewFlag             INTEGER DEFAULT 0,
    StoreFlag           INTEGER DEFAULT 0,
    DiscountFlag        INTEGER DEFAULT 0,
    CombineFlag         INTEGER DEFAULT 0,
    SysFlag             INTEGER DEFAULT 0,
    Picture             VARCHAR(200),
    SBeginDate          {datetime},
    SEndDate            {datetime},
    SalesQty            DOUBLE PRECISION DEFAULT 0,
    FinishSaleQty       DOUBLE PRECISION DEFAULT 0,
    SalesPrice          DOUBLE PRECISION DEFAULT 0,
    SalesType           INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IX_JBGoods_GoodsName ON JBGoods (GoodsName);
CREATE INDEX IX_JBGoods_GoodsTypeNo ON JBGoods (GoodsTypeNo);

-- Auxiliary barcodes: UnitType 0 base unit, 1 small unit, 2 big unit.
CREATE TABLE JBGoodsBarCode (
    GoodsNo             VARCHAR(20) NOT NULL REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40) NOT NULL UNIQUE,
    UnitType            INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_JBGoodsBarCode_GoodsNo ON JBGoodsBarCode (GoodsNo);

-- Kit components: Quantity per kit in the component's base unit, LoseRate in percent.
CREATE TABLE JBGoodsCombine (
    GoodsNo             VARCHAR(20) NOT NULL REFERENCES JBGoods (GoodsNo),
    CGoodsNo            VARCHAR(20) NOT NULL REFERENCES JBGoods (GoodsNo),
    Quantity            DOUBLE PRECISION NOT NULL DEFAULT 0,
    LoseRate            DOUBLE PRECISION DEFAULT 0,
    PRIMARY KEY (GoodsNo, CGoodsNo)
);
CREATE INDEX IX_JBGoodsCombine_CGoodsNo ON JBGoodsCombine (CGoodsNo);

CREATE TABLE JBGoodsPicture (
    GoodsNo             VARCHAR(20) NOT NULL PRIMARY KEY REFERENCES JBGoods (GoodsNo),
    Picture             {blob},
    DownLogNo           INTEGER DEFAULT 0
);

CREATE TABLE JBEmployee (
    EmployeeNo          VARCHAR(20) NOT NULL PRIMARY KEY,
    EmployeeCode        VARCHAR(20) NOT NULL UNIQUE,
    EmployeeName        VARCHAR(50) NOT NULL,
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    Sex                 VARCHAR(10),
    Diploma             VARCHAR(20),
    Age                 INTEGER,
    BirthDay            {datetime},
    JoinDate            {datetime},
    Telephoe            VARCHAR(40),
    Fax                 VARCHAR(40),
    IdCard              VARCHAR(40),
    Email               VARCHAR(100),
    MobilePhone         VARCHAR(40),
    Duty                VARCHAR(40),
    Wage                DOUBLE PRECISION DEFAULT 0,
    TSRate              DOUBLE PRECISION DEFAULT 0,
    Memo                VARCHAR(200),
    CountermanFlag      INTEGER DEFAULT 0,
    StopFlag            INTEGER DEFAULT 0,
    QTEmployeeFlag      INTEGER DEFAULT 0,
    ShopNo              VARCHAR(20),
    ShopTemNo           VARCHAR(20),
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

CREATE TABLE JBClientLevel (
    ClientLevelNo       VARCHAR(20) NOT NULL PRIMARY KEY,
    LevelCode           VARCHAR(20) NOT NULL UNIQUE,
    LevelName           VARCHAR(50) NOT NULL,
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

-- OperatorRight holds the tokens "P<UserNo>P" of the operators who may see the client; empty
-- means every operator.
CREATE TABLE JBClient (
    ClientNo            VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientCode          VARCHAR(40) NOT NULL UNIQUE,
    ClientName          VARCHAR(100) NOT NULL,
    TypeNo              VARCHAR(20) REFERENCES JBClientType (TypeNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    ClientLevelNo       VARCHAR(20) REFERENCES JBClientLevel (ClientLevelNo),
    LegMan              VARCHAR(50),
    TelePhone           VARCHAR(40),
    Fax                 VARCHAR(40),
    PostNo              VARCHAR(20),
    Email               VARCHAR(100),
    LinkMan             VARCHAR(50),
    MobilePhone         VARCHAR(40),
    Url                 VARCHAR(200),
    Address             VARCHAR(200),
    SendAddress         VARCHAR(200),
    Memo                VARCHAR(200),
    StopFlag            INTEGER DEFAULT 0,
    NewFlag             INTEGER DEFAULT 0,
    PreAmount           {money} DEFAULT 0,
    SaleAmount          {money} DEFAULT 0,
    SaleCount           INTEGER DEFAULT 0,
    SplusAmount         {money} DEFAULT 0,
    PriceLevel          INTEGER DEFAULT 0,
    AccounType          INTEGER DEFAULT 0,
    SDayMax             INTEGER DEFAULT 0,
    SAmountMax          {money} DEFAULT 0,
    BankNo              VARCHAR(100),
    BankAccount         VARCHAR(60),
    NeedRecive          {money} DEFAULT 0,
    AdvanceAmount       {money} DEFAULT 0,
    InDate              {datetime},
    OperatorRight       TEXT,
    KHSoureceNo         VARCHAR(20),
    KHStatusNo          VARCHAR(20),
    CreditNo            VARCHAR(20),
    ClientKindNo        VARCHAR(20),
    IndustryNo          VARCHAR(20),
    Demand              TEXT,
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IX_JBClient_ClientName ON JBClient (ClientName);

CREATE TABLE JBSupplier (
    SupplierNo          VARCHAR(20) NOT NULL PRIMARY KEY,
    SupplierCode        VARCHAR(40) NOT NULL UNIQUE,
    SupplierName        VARCHAR(100) NOT NULL,
    SupplierTypeNo      VARCHAR(20) REFERENCES JBSupplierType (SupplierTypeNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    TelePhone           VARCHAR(40),
    Fax                 VARCHAR(40),
    PostNo              VARCHAR(20),
    Email               VARCHAR(100),
    LinkMan             VARCHAR(50),
    MobilePhone         VARCHAR(40),
    Url                 VARCHAR(200),
    Address             VARCHAR(200),
    SendAddress         VARCHAR(200),
    Memo                VARCHAR(200),
    StopFlag            INTEGER DEFAULT 0,
    PreAmount           {money} DEFAULT 0,
    BuyAmount           {money} DEFAULT 0,
    BuyCount            INTEGER DEFAULT 0,
    SplusAmount         {money} DEFAULT 0,
    PriceLevel          INTEGER DEFAULT 0,
    AccounType          INTEGER DEFAULT 0,
    PDayMax             INTEGER DEFAULT 0,
    PAmountMax          {money} DEFAULT 0,
    BankNo              VARCHAR(100),
    BankAccount         VARCHAR(60),
    NeedPay             {money} DEFAULT 0,
    AdvanceAmount       {money} DEFAULT 0,
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IX_JBSupplier_SupplierName ON JBSupplier (SupplierName);

CREATE TABLE JBStore (
    StoreNo             VARCHAR(20) NOT NULL PRIMARY KEY,
    StoreCode           VARCHAR(20) NOT NULL UNIQUE,
    StoreName           VARCHAR(60) NOT NULL,
    Place               VARCHAR(100),
    LAndHeight          VARCHAR(40),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    StopFlag            INTEGER DEFAULT 0,
    Memo                VARCHAR(200),
    MrpFlag             INTEGER DEFAULT 0,
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

-- Settlement accounts; TypeNo is a subject directly below "货币资金".
CREATE TABLE JBAccountDetail (
    AccSubjectNo        VARCHAR(20) NOT NULL PRIMARY KEY,
    AccSubjectCode      VARCHAR(20) NOT NULL UNIQUE,
    AccSubjectName      VARCHAR(60) NOT NULL,
    BankNo              VARCHAR(60),
    TypeNo              VARCHAR(20) NOT NULL REFERENCES JBAccountObj (TypeNo),
    BeginAmount         {money} DEFAULT 0,
    Amount              {money} DEFAULT 0,
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

CREATE TABLE JBExpense (
    ExpenseNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    ExpenseCode         VARCHAR(20) NOT NULL UNIQUE,
    ExpenseName         VARCHAR(60) NOT NULL,
    TypeNo              VARCHAR(20) NOT NULL REFERENCES JBExpenseType (TypeNo),
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

-- Types of other receipts (InOutFlag 0) and issues (1); the key is the highest plus one.
CREATE TABLE JBSTInOutType (
    STInOutTypeNo       INTEGER NOT NULL PRIMARY KEY,
    Name                VARCHAR(60) NOT NULL,
    InOutFlag           INTEGER NOT NULL DEFAULT 0,
    SysFlag             INTEGER DEFAULT 0
);

-- Stock per warehouse and goods item, in the goods' base unit.
CREATE TABLE CKCurrStore (
    StoreNo             VARCHAR(20) NOT NULL REFERENCES JBStore (StoreNo),
    GoodsNo             VARCHAR(20) NOT NULL REFERENCES JBGoods (GoodsNo),
    Quantity            DOUBLE PRECISION NOT NULL DEFAULT 0,
    OccupyQty           DOUBLE PRECISION DEFAULT 0,
    LoseQty             DOUBLE PRECISION DEFAULT 0,
    CostPrice           DOUBLE PRECISION DEFAULT 0,
    Amount              {money} DEFAULT 0,
    PRIMARY KEY (StoreNo, GoodsNo)
);
CREATE INDEX IX_CKCurrStore_GoodsNo ON CKCurrStore (GoodsNo);
